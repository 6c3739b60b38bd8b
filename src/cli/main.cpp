// The program: the real world of a command, the application description, one run.
#include <cstdlib>
#include <string>
#include <vector>

#include <clarid/restclient/http/http_client.hpp>
#include "cli/application.hpp"
#include "cmdline/run.hpp"
#include "core/internal/process_environment.hpp"
#include "utils/exitwith.hpp"
#include "utils/stdin_terminal.hpp"
#include "utils/steady_ticker.hpp"

int main(int argc, char** argv) {
  // Not iostreams: their set-up of the C++ locale would cost every start.
  clarid::FdInput in(0);
  clarid::FdOutput out(1);
  clarid::FdOutput err(2);
  clarid::StdinTerminal terminal(in);
  clarid::SteadyTicker ticker;
  clarid::Io io{
      .in = in,
      .out = out,
      .err = err,
      .term = terminal,
      .ticker = ticker,
      .getenv = clarid::core_internal::ProcessEnvironment,
      .exit =
          [&out, &err](int status) {
            out.flush();
            err.flush();
            std::exit(status);
          },
      .new_http_client = [] { return clarid::http::MakeHttpClient(); },
      .output_width = clarid::StandardOutputWidth,
  };
  const std::vector<std::string> words(argv, argv + argc);
  const clarid::cmdline::App app = clarid::cli::ClaridApp();
  auto outcome = clarid::cmdline::RunApp(app, io, words);
  if (!outcome) clarid::Exit1With(io, outcome.error());
  io.exit(0);
}

// The program: the real world of a command, the application description, one run.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "cli/application.hpp"
#include "cmdline/run.hpp"
#include <clarid/restclient/http/http_client.hpp>
#include "utils/exitwith.hpp"
#include "utils/stdin_terminal.hpp"
#include "utils/steady_ticker.hpp"

int main(int argc, char** argv) {
  clarid::StdinTerminal terminal(std::cin);
  clarid::SteadyTicker ticker;
  clarid::Io io{
      .in = std::cin,
      .out = std::cout,
      .err = std::cerr,
      .term = terminal,
      .ticker = ticker,
      .getenv = [](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
      },
      .exit =
          [](int status) {
            std::cout.flush();
            std::cerr.flush();
            std::exit(status);
          },
      .new_http_client = [] { return clarid::http::MakeHttpClient(); },
  };
  const std::vector<std::string> words(argv, argv + argc);
  const clarid::cmdline::App app = clarid::cli::ClaridApp();
  auto outcome = clarid::cmdline::RunApp(app, io, words);
  if (!outcome) clarid::Exit1With(io, outcome.error());
  io.exit(0);
}

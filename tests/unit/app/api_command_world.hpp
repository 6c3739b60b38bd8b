// The commands on the server's API run in process, as `clarid WORDS` runs them: over a
// FakeHttpClient whose stubs stand for the server, in a fresh working folder, with the
// environment, standard input and terminal a case gives.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/application.hpp"
#include "cmdline/run.hpp"
#include "config_files.hpp"
#include "support/fake_http_client.hpp"
#include "utils_fakes.hpp"

namespace clarid::testsupport {

inline const std::string kApiUrl = "http://127.0.0.1:8080";
inline const std::string kClientToken = "CliTok0123456789";
// admin:pw, as basic credentials carry it.
inline const std::string kAdminBasic = "Basic YWRtaW46cHc=";

// The server's error body, as it sends one.
inline std::string ErrorBody(int code, const std::string& phrase, const std::string& description) {
  return R"({"error":")" + phrase + R"(","errorCode":)" + std::to_string(code) +
         R"(,"errorDescription":")" + description + R"("})";
}

// The status line a server sends: "404 Not Found".
inline std::string StatusLine(int code) {
  static const std::map<int, std::string> phrases{
      {200, "OK"},        {400, "Bad Request"}, {401, "Unauthorized"},
      {403, "Forbidden"}, {404, "Not Found"},   {500, "Internal Server Error"}};
  const auto phrase = phrases.find(code);
  return std::to_string(code) + (phrase == phrases.end() ? "" : " " + phrase->second);
}

struct Stub {
  std::string method;
  std::string target;
  int code = 200;
  std::string body = "";
  std::optional<std::string> content_type = "application/json";
};

struct ApiSetup {
  std::vector<std::string> words;  // after "clarid"
  std::vector<Stub> stubs = {};
  // Besides CLARID_URL pointing at the fake; a value of "" removes a variable.
  std::map<std::string, std::string> env = {};
  InputKind stdin_kind = InputKind::kPipe;
  std::string input = "";                        // standard input
  std::optional<std::string> secret = {};        // what a no-echo read on the terminal gives
  std::optional<std::size_t> width = {};         // standard output is a terminal this wide
  std::optional<std::string> working_file = {};  // ./cli.json
  std::optional<std::string> folder = {};        // the working folder, in place of a fresh one
};

struct ApiRun {
  std::string out;
  std::string err;
  int status = 0;
  std::vector<http::Request> sent;
  int secret_reads = 0;
};

inline std::string SentBody(const http::Request& request) {
  return testsupport::BodyText(request).value_or("");
}

// The credential a request carried: "token CliTok..." , "basic admin:pw" or "none".
inline std::string CredentialOf(const http::Request& request) {
  if (auto key = HeaderOf(request, "X-Clarid-Key")) return "token " + *key;
  if (auto basic = HeaderOf(request, "Authorization")) {
    return *basic == kAdminBasic ? "basic admin:pw" : "basic " + *basic;
  }
  return "none";
}

inline std::vector<std::string> SentLines(const ApiRun& run) {
  std::vector<std::string> lines;
  for (const auto& request : run.sent) lines.push_back(request.method + " " + request.url.target);
  return lines;
}

inline ApiRun RunApi(const ApiSetup& setup) {
  TempFolder fresh;
  const std::string folder = setup.folder.value_or(fresh.path());
  if (setup.working_file) {
    WriteFile(folder + "/cli.json", *setup.working_file);
    EXPECT_EQ(::chmod((folder + "/cli.json").c_str(), 0600), 0);
  }
  WorkingFolder inside(folder);
  FakeWorld f(kTesterEnvironment, setup.input);
  f.term.kind = setup.stdin_kind;
  f.term.secret = setup.secret;
  f.env = {{"HOME", folder + "/home"},
           {"USER", "tester"},
           {"CLARID_URL", kApiUrl},
           {"CLARID_CLIENT_TOKEN", kClientToken}};
  for (const auto& [name, value] : setup.env) {
    if (value.empty()) {
      f.env.erase(name);
    } else {
      f.env[name] = value;
    }
  }
  auto fake = std::make_shared<FakeHttpClient>();
  for (const Stub& stub : setup.stubs) {
    fake->Register(stub.method, stub.target,
                   [stub](const http::Request&) -> Result<std::unique_ptr<http::Response>> {
                     std::vector<http::Header> headers;
                     if (stub.content_type)
                       headers.emplace_back("Content-Type", *stub.content_type);
                     return std::unique_ptr<http::Response>(std::make_unique<FakeResponse>(
                         stub.code, StatusLine(stub.code), headers, stub.body));
                   });
  }
  f.io.new_http_client = [fake] { return fake; };
  if (setup.width) f.io.output_width = [width = *setup.width] { return width; };
  std::vector<std::string> argv{"clarid"};
  argv.insert(argv.end(), setup.words.begin(), setup.words.end());
  ApiRun run;
  try {
    const auto outcome = cmdline::RunApp(cli::ClaridApp(), f.io, argv);
    run.status = outcome ? 0 : 1;
  } catch (const ExitStatus& exit) {
    run.status = exit.status;
  }
  run.out = f.out.str();
  run.err = f.err.str();
  run.sent = fake->Requests();
  run.secret_reads = f.term.secret_reads;
  return run;
}

// One command line of a noun's table: what it sends, prints and ends with.
struct CommandCase {
  std::string name;
  ApiSetup setup;
  std::vector<std::string> sent;                     // "METHOD target" of each request, in order
  std::string credential = "token " + kClientToken;  // of every request
  std::string last_body = "";                        // of the last request, when not ""
  std::string out = "";
  std::string err = "";
  int status = 0;
};

inline void ExpectCase(const CommandCase& c) {
  const ApiRun run = RunApi(c.setup);
  EXPECT_EQ(SentLines(run), c.sent) << c.name;
  for (const auto& request : run.sent) EXPECT_EQ(CredentialOf(request), c.credential) << c.name;
  if (!c.last_body.empty() && !run.sent.empty()) {
    EXPECT_EQ(SentBody(run.sent.back()), c.last_body + "\n") << c.name;
  }
  EXPECT_EQ(run.out, c.out) << c.name;
  EXPECT_EQ(run.err, c.err) << c.name;
  EXPECT_EQ(run.status, c.status) << c.name;
}

}  // namespace clarid::testsupport

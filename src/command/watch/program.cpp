#include "command/watch/program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>

#include "command/watch/format.hpp"
#include "command/watch/placeholders.hpp"
#include "core/internal/system_error.hpp"

namespace clarid::command::watch {

namespace {

using Clock = std::chrono::steady_clock;

// The watcher's environment with the message's variables put in place of any of the
// same name.
std::vector<std::string> childEnvironment(const std::vector<std::string>& inherited,
                                          const model::Message& message, bool message_cut,
                                          bool title_cut) {
  std::map<std::string, std::string> added;
  for (auto& [name, value] : MessageEnvironment(message)) added[name] = std::move(value);
  if (message_cut) added["CLARID_MESSAGE_TRUNCATED"] = "1";
  if (title_cut) added["CLARID_TITLE_TRUNCATED"] = "1";
  std::vector<std::string> entries;
  for (const std::string& entry : inherited) {
    if (added.contains(entry.substr(0, entry.find('=')))) continue;
    entries.push_back(entry);
  }
  for (const auto& [name, value] : added) entries.push_back(name + "=" + value);
  return entries;
}

// The result points into `words`, which must stay alive and unchanged until the spawn; the null
// marks the end of the list.
std::vector<char*> pointers(std::vector<std::string>& words) {
  std::vector<char*> list;
  for (auto& word : words) list.push_back(word.data());
  list.push_back(nullptr);
  return list;
}

// The child starts with the default handling of every signal the watcher changed and an
// empty mask, in a process group of its own so that a time-out ends all of it.
pid_t spawn(const std::string& path, std::vector<std::string> argv, std::vector<std::string> env,
            int stdin_fd, int& error) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, stdin_fd, STDIN_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal_number : {SIGINT, SIGTERM, SIGPIPE, SIGCHLD}) {
    sigaddset(&defaults, signal_number);
  }
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  auto args = pointers(argv);
  auto vars = pointers(env);
  pid_t pid = -1;
  error = path.empty()
              ? posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), vars.data())
              : posix_spawn(&pid, path.c_str(), &actions, &attributes, args.data(), vars.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

// Writes what the pipe takes now; closes it once everything is written or the reader is gone.
void feed(int& fd, std::string_view& pending) {
  while (fd >= 0 && !pending.empty()) {
    const ssize_t written = ::write(fd, pending.data(), pending.size());
    if (written > 0) {
      pending.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      // The pipe is full; the rest stays in `pending` for the next round of the loop.
      return;
    } else {
      break;
    }
  }
  // Closing is what tells the program that its input is complete; empty input gets here at once.
  // The -1 turns later calls into no-ops and stops the caller from polling or closing the
  // descriptor again.
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Linux takes no argument or environment string of this many bytes or more (its
// terminating NUL counted): the program would not start at all.
constexpr std::size_t kStringLimit = 128 * 1024;

// The words the program starts with: its name as given, then each argument with the
// message in its placeholders, cut below the limit; says which texts were cut.
std::vector<std::string> filledArguments(const ProgramCall& call, const model::Message& message,
                                         bool& message_cut, bool& title_cut) {
  std::vector<std::string> argv;
  argv.reserve(call.argv.size());
  for (std::size_t i = 0; i < call.argv.size(); ++i) {
    if (i == 0) {
      argv.push_back(call.argv[i]);
      continue;
    }
    std::string filled = FillPlaceholders(call.argv[i], message);
    if (filled.size() >= kStringLimit) {
      filled.resize(CutAtCharacter(filled, kStringLimit - 1).size());
      message_cut = message_cut || call.argv[i].find("{message}") != std::string::npos;
      title_cut = title_cut || call.argv[i].find("{title}") != std::string::npos;
    }
    argv.push_back(std::move(filled));
  }
  return argv;
}

// NAME=value below the limit.
std::string withinLimit(std::string_view name, const std::string& value, bool& cut) {
  const std::size_t most = kStringLimit - 1 - name.size() - 1;
  if (value.size() <= most) return value;
  cut = true;
  return std::string(CutAtCharacter(value, most));
}

bool isExecutableFile(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::string describe(const ProgramCall& call, const model::Message& message) {
  return "exec " + call.argv.front() + " (message " + std::to_string(message.ID) + ")";
}

}  // namespace

std::vector<std::pair<std::string, std::string>> MessageEnvironment(const model::Message& message) {
  auto date = message.Date.FormatRFC3339();
  bool message_cut = false;
  bool title_cut = false;
  std::vector<std::pair<std::string, std::string>> variables{
      {"CLARID_MESSAGE", withinLimit("CLARID_MESSAGE", message.Message, message_cut)},
      {"CLARID_TITLE", withinLimit("CLARID_TITLE", message.Title, title_cut)},
      {"CLARID_PRIORITY", std::to_string(message.Priority)},
      {"CLARID_APPID", std::to_string(message.ApplicationID)},
      {"CLARID_ID", std::to_string(message.ID)},
      {"CLARID_DATE", date ? *date : std::string()},
  };
  if (message_cut) variables.emplace_back("CLARID_MESSAGE_TRUNCATED", "1");
  if (title_cut) variables.emplace_back("CLARID_TITLE_TRUNCATED", "1");
  return variables;
}

Result<std::string> FindProgram(const std::string& name,
                                const std::optional<std::string>& search_path) {
  if (name.find('/') != std::string::npos) {
    if (isExecutableFile(name)) return name;
    struct stat status;
    if (::stat(name.c_str(), &status) != 0) {
      return Fail("exec " + name + ": " + core_internal::SystemReason(errno));
    }
    return Fail("exec " + name + ": not an executable file");
  }
  // As the C library's own search does when PATH is unset.
  const std::string folders = search_path ? *search_path : "/bin:/usr/bin";
  std::size_t start = 0;
  while (true) {
    const std::size_t end = folders.find(':', start);
    const std::string folder = folders.substr(start, end - start);
    // An empty entry is the working folder, as for a shell.
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (isExecutableFile(candidate)) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return Fail("exec " + name + ": not found in PATH (" + folders + ")");
}

Status RunProgram(const ProgramCall& call, const model::Message& message, const std::string& input,
                  const std::shared_ptr<Context>& stop) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    return Fail(describe(call, message) + ": " + core_internal::SystemReason(errno));
  }
  int error = 0;
  bool message_cut = false;
  bool title_cut = false;
  auto argv = filledArguments(call, message, message_cut, title_cut);
  const pid_t pid = spawn(call.path, std::move(argv),
                          childEnvironment(call.environment, message, message_cut, title_cut),
                          pipe_fds[0], error);
  ::close(pipe_fds[0]);
  int writer = pipe_fds[1];
  if (pid < 0) {
    ::close(writer);
    return Fail(describe(call, message) + ": cannot run: " + core_internal::SystemReason(error));
  }
  ::fcntl(writer, F_SETFL, O_NONBLOCK);
  std::string_view pending(input);
  const auto deadline = Clock::now() + call.time_limit;
  auto step = std::chrono::milliseconds(1);
  int status = 0;
  bool stopped = false;
  bool late = false;
  while (true) {
    feed(writer, pending);
    const pid_t waited = ::waitpid(pid, &status, WNOHANG);
    if (waited == pid || (waited < 0 && errno != EINTR)) break;
    stopped = stop && stop->Cancelled();
    late = Clock::now() >= deadline;
    if (stopped || late) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    // The wait for the end is a poll of the pipe (while input is left) or a short sleep,
    // growing to 20 ms, so a quick program costs about a millisecond.
    pollfd writable{writer, POLLOUT, 0};
    ::poll(&writable, writer >= 0 ? 1 : 0, static_cast<int>(step.count()));
    step = std::min(step * 2, std::chrono::milliseconds(20));
  }
  if (writer >= 0) ::close(writer);
  if (stopped) return {};
  if (late) {
    const auto limit = call.time_limit.count();
    return Fail(
        describe(call, message) + ": stopped, still running after " +
        (limit % 1000 == 0 ? std::to_string(limit / 1000) + " s" : std::to_string(limit) + " ms"));
  }
  if (WIFSIGNALED(status)) {
    return Fail(describe(call, message) + ": ended by signal " + std::to_string(WTERMSIG(status)));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    return Fail(describe(call, message) + ": exit status " + std::to_string(WEXITSTATUS(status)));
  }
  return {};
}

}  // namespace clarid::command::watch

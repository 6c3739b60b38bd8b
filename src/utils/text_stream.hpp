// The standard streams of a command without iostreams: constructing any std::istream
// or std::ostream sets up the C++ locale (some forty facets) and the standard streams
// set up eight of them, which a one-shot push would pay at every start. Output is
// buffered until flushed; input is buffered once, for every reader of a run.
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace clarid {

class TextOutput {
 public:
  virtual ~TextOutput() = default;

  TextOutput& operator<<(std::string_view text) {
    Write(text);
    return *this;
  }
  TextOutput& operator<<(const char* text) { return *this << std::string_view(text); }
  TextOutput& operator<<(const std::string& text) { return *this << std::string_view(text); }
  TextOutput& operator<<(char c) { return *this << std::string_view(&c, 1); }
  template <std::integral Number>
  requires(!std::same_as<Number, char> && !std::same_as<Number, bool>) TextOutput& operator<<(
      Number number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
  }

  virtual void Write(std::string_view text) = 0;
  virtual void flush() {}
  // False once a write failed (a closed pipe): the reader went away.
  explicit operator bool() const { return !failed_; }

 protected:
  bool failed_ = false;
};

class TextInput {
 public:
  virtual ~TextInput() = default;

  // Up to `size` bytes, what is buffered first; 0 at the end of the input or after a
  // failure.
  std::size_t Read(char* into, std::size_t size);
  // The next byte; none at the end.
  std::optional<char> Get();
  enum class Line { kRead, kEnded, kFailed };
  // The next line without its line feed; kEnded when the input ends first (`line` then
  // holds what there was of it).
  Line ReadLine(std::string& line);
  // Whether a read failed, rather than the input having ended.
  bool Failed() const { return failed_; }

 protected:
  // One read of the source: the bytes read, 0 at its end, -1 when it failed.
  virtual long ReadSource(char* into, std::size_t size) = 0;

 private:
  bool Fill();

  std::string buffer_;
  std::size_t at_ = 0;  // the first unread byte of buffer_
  bool ended_ = false;
  bool failed_ = false;
};

// A file descriptor: standard output or error, written at each flush.
class FdOutput final : public TextOutput {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  ~FdOutput() override { flush(); }
  FdOutput(const FdOutput&) = delete;
  FdOutput& operator=(const FdOutput&) = delete;
  void Write(std::string_view text) override { pending_.append(text); }
  void flush() override;
  int fd() const { return fd_; }

 private:
  int fd_;
  std::string pending_;
};

// A file descriptor read as it is: standard input.
class FdInput final : public TextInput {
 public:
  explicit FdInput(int fd) : fd_(fd) {}

 protected:
  long ReadSource(char* into, std::size_t size) override;

 private:
  int fd_;
};

// What tests wire: text in memory.
class StringOutput final : public TextOutput {
 public:
  void Write(std::string_view text) override { text_.append(text); }
  const std::string& str() const { return text_; }
  void str(std::string text) { text_ = std::move(text); }

 private:
  std::string text_;
};

class StringInput final : public TextInput {
 public:
  explicit StringInput(std::string text = "") : text_(std::move(text)) {}
  // How far the input was taken from the source, buffered bytes included.
  std::size_t Taken() const { return taken_; }

 protected:
  long ReadSource(char* into, std::size_t size) override;

 private:
  std::string text_;
  std::size_t taken_ = 0;
};

}  // namespace clarid

// A temporary folder that is removed with everything in it when the object goes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace clarid::e2e {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string String() const { return path_.string(); }

  // Writes `content` to the file at `relative` below the folder, creating folders on
  // the way, and returns its full path.
  std::filesystem::path Write(std::string_view relative, std::string_view content) const;
  std::string Read(std::string_view relative) const;

 private:
  std::filesystem::path path_;
};

}  // namespace clarid::e2e

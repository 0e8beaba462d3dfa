#pragma once
#include <string>

namespace tarnwick::test {

// A fresh application folder in a temporary directory, named by
// TARNWICK_APP_DIR while it lives; removed with everything in it afterwards.
class TempAppDir {
 public:
  // `folders`: create HomePage/, Favorites/ and Credits/ inside it.
  explicit TempAppDir(bool folders = true, const std::string& name_prefix = "tarnwick-");
  ~TempAppDir();
  TempAppDir(const TempAppDir&) = delete;
  TempAppDir& operator=(const TempAppDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& relative) const { return path_ + "/" + relative; }
  void write(const std::string& relative, const std::string& bytes) const;
  // The file's bytes; empty when it does not exist.
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;

 private:
  std::string path_;
  std::string old_env_;
  bool had_env_ = false;
};

}  // namespace tarnwick::test

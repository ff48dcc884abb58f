// A registry store of the test's own: QRV_REGISTRY_FILE points into a fresh
// temporary folder for the scope, so a test never touches the user's store or
// the store of a test running beside it.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace qrvtest {

class TempRegistry {
 public:
  TempRegistry() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qrv-registry-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder for the registry store");
    folder_ = pattern;
    path_ = folder_ + "/registry.json";
    if (const char* old = std::getenv(kVariable)) previous_ = old;
    setenv(kVariable, path_.c_str(), 1);
  }
  ~TempRegistry() {
    if (previous_)
      setenv(kVariable, previous_->c_str(), 1);
    else
      unsetenv(kVariable);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  TempRegistry(const TempRegistry&) = delete;
  TempRegistry& operator=(const TempRegistry&) = delete;

  const std::string& Path() const { return path_; }
  const std::string& Folder() const { return folder_; }

 private:
  static constexpr const char* kVariable = "QRV_REGISTRY_FILE";
  std::string folder_;
  std::string path_;
  std::optional<std::string> previous_;
};

}  // namespace qrvtest

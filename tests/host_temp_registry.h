// Temporary files of a test's own: a fresh folder for the scope, and a
// registry store in one (QRV_REGISTRY_FILE points into it), so a test never
// touches the user's store or the files of a test running beside it.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace qrvtest {

// A new folder under the system's temporary folder, removed with all it holds.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "qrv-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder for " + prefix);
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

class TempRegistry {
 public:
  TempRegistry() : path_(folder_.Path() + "/registry.json") {
    if (const char* old = std::getenv(kVariable)) previous_ = old;
    setenv(kVariable, path_.c_str(), 1);
  }
  ~TempRegistry() {
    if (previous_)
      setenv(kVariable, previous_->c_str(), 1);
    else
      unsetenv(kVariable);
  }
  TempRegistry(const TempRegistry&) = delete;
  TempRegistry& operator=(const TempRegistry&) = delete;

  const std::string& Path() const { return path_; }
  const std::string& Folder() const { return folder_.Path(); }

 private:
  static constexpr const char* kVariable = "QRV_REGISTRY_FILE";
  TempFolder folder_{"qrv-registry"};
  std::string path_;
  std::optional<std::string> previous_;
};

}  // namespace qrvtest

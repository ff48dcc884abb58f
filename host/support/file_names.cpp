#include "host/support/file_names.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <filesystem>
#include <vector>

namespace host {

std::string FullName(const std::string& name, std::error_code& error) {
  error.clear();
  const std::filesystem::path named(name);
  std::filesystem::path full("/");
  if (!named.is_absolute()) {
    full = std::filesystem::current_path(error);
    if (error) return "";
  }
  for (const auto& step : named.relative_path())
    if (!step.empty() && step != ".") full /= step;
  return full.string();
}

std::string JudgedName(const std::string& name) {
  std::error_code error;
  const std::string full = FullName(name, error);
  return error ? name : full;
}

bool LeadsThroughProc(const std::string& full) {
  std::vector<std::string> rest;  // the steps still to take, the next one last
  const auto push = [&rest](const std::filesystem::path& path) {
    std::vector<std::string> steps;
    for (const auto& step : path.relative_path()) steps.push_back(step.string());
    rest.insert(rest.end(), steps.rbegin(), steps.rend());
  };
  push(full);
  std::filesystem::path at("/");
  for (int links = 0; !rest.empty();) {
    const std::string step = rest.back();
    rest.pop_back();
    if (step.empty() || step == ".") continue;
    if (step == "..") {
      at = at.parent_path();
      continue;
    }
    const std::filesystem::path next = at / step;
    struct stat st{};
    if (::lstat(next.c_str(), &st) != 0) return false;  // whatever uses the name names what is missing
    if (S_ISLNK(st.st_mode) && links++ < 40) {
      std::error_code error;
      const std::filesystem::path target = std::filesystem::read_symlink(next, error);
      if (error) return false;
      if (target.is_absolute()) at = "/";
      push(target);
      continue;
    }
    at = next;
    struct statfs fs{};
    if (::statfs(at.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) return true;
  }
  return false;
}

}  // namespace host

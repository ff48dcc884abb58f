#include "host/support/file_names.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>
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

namespace {

// The names that lead through the proc file system by their text, wherever
// one is mounted or none is: /proc itself, and the names under /dev that the
// system makes links into it.
bool ProcByName(const std::filesystem::path& at) {
  const auto under = [&at](std::string_view folder) {
    const std::string& text = at.native();
    return text.starts_with(folder) && (text.size() == folder.size() || text[folder.size()] == '/');
  };
  return under("/proc") || under("/dev/fd") || at == "/dev/stdin" || at == "/dev/stdout" || at == "/dev/stderr";
}

}  // namespace

std::optional<std::string> ThroughProc(const std::string& full) {
  std::vector<std::string> rest;  // the steps still to take, the next one last
  const auto push = [&rest](const std::filesystem::path& path) {
    std::vector<std::string> steps;
    for (const auto& step : path.relative_path()) steps.push_back(step.string());
    rest.insert(rest.end(), steps.rbegin(), steps.rend());
  };
  // The place reached, with the steps not yet taken after it.
  const auto reached = [&rest](std::filesystem::path at) {
    for (auto step = rest.rbegin(); step != rest.rend(); ++step)
      if (!step->empty() && *step != ".") at /= *step;
    return at.string();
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
    // Judged by the text first: where no proc file system is mounted, such a
    // name would make a file of the name, not name an open one.
    if (ProcByName(next)) return reached(next);
    struct stat st{};
    if (::lstat(next.c_str(), &st) != 0) return std::nullopt;  // whatever uses the name names what is missing
    if (S_ISLNK(st.st_mode) && links++ < 40) {
      std::error_code error;
      const std::filesystem::path target = std::filesystem::read_symlink(next, error);
      if (error) return std::nullopt;
      if (target.is_absolute()) at = "/";
      push(target);
      continue;
    }
    at = next;
    struct statfs fs{};
    if (::statfs(at.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) return reached(at);
  }
  return std::nullopt;
}

bool LeadsThroughProc(const std::string& full) { return ThroughProc(full).has_value(); }

std::optional<int> StandardStreamNamed(const std::string& full) {
  const std::optional<std::string> proc = ThroughProc(full);
  if (!proc) return std::nullopt;
  const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (const std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
                                        std::string_view("/proc/thread-self/fd/"), std::string_view(own)})
    if (proc->size() == prefix.size() + 1 && proc->starts_with(prefix)) {
      const char fd = proc->back();
      if (fd >= '0' && fd <= '2') return fd - '0';
    }
  const std::string_view names[] = {"/dev/stdin", "/dev/stdout", "/dev/stderr"};
  for (int fd = 0; fd <= 2; ++fd)
    if (*proc == names[fd]) return fd;
  return std::nullopt;
}

}  // namespace host

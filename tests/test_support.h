// Shared fixtures: a registry store of the test's own, the module loaded
// through its file, and a reference host with every item registered.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/platform.h"
#include "host/recorder.h"
#include "host/reference_host.h"

namespace qrvtest {

// The built module file.
std::string ModuleFile();

// The module loaded and its two classes created through their factories.
struct LoadedDevice {
  std::shared_ptr<host::LoadedModule> module;
  host::ComPtr<host::IKernelInformation> info;
  host::ComPtr<host::IDDDataModel> model;
};
LoadedDevice LoadDevice(const std::string& path = ModuleFile());

// A reference host with every item of the module registered.
class RegisteredHost : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  host::ComPtr<host::IDDDataModel>& Model() { return device_.model; }
  host::ReferenceHost& Host() { return *host_; }

  LoadedDevice device_;
  std::unique_ptr<host::ReferenceHost> host_;
};

}  // namespace qrvtest

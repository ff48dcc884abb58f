// Shared fixtures: a registry store of the test's own, the module loaded
// through its file, and a reference host with every item registered.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/modules/platform.h"
#include "host/reference_host/recorder.h"
#include "host/reference_host/reference_host.h"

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

  // The elements of an item array and the members of a collection, as the
  // arrays subsystem gives them to the host; each replaces what was there.
  struct Element {
    std::int32_t index;
    std::string name;
    std::int32_t kind = host::kVariable;
  };
  void SetElements(const std::string& array, const std::vector<Element>& elements);
  struct Member {
    std::string name;
    std::string item;
    std::int32_t kind = host::kVariable;
  };
  void SetMembers(const std::string& collection, const std::vector<Member>& members);
  // Element 1 of dynamic_variables designates `stream`, which has the four members every stream has.
  void AssignPrimaryStream(const std::string& stream = "volumeflow1_stream");

  // The host calls of one variable's computation.
  std::vector<host::CallRecord> RecordedVarAttrs(const std::string& name);

  // A current value (Long) as the host holds it, and one variable computed as the host asks for it.
  void Set(const std::string& name, std::int32_t value) { Host().SetValue(name, host::Variant::Long(value)); }
  host::ComPtr<host::IVariableAttrs> Compute(const std::string& name) { return Host().ComputeVarAttrs(*Model(), name); }

  LoadedDevice device_;
  std::unique_ptr<host::ReferenceHost> host_;
};

// The recorded calls as the recorder prints them.
std::vector<std::string> Recorded(const std::vector<host::CallRecord>& calls);
std::vector<std::string> Recorded(const host::CallRecorder& recorder);

// How often the kernel was asked for the given variable.
std::size_t Reads(const host::CallRecorder& rec, const std::string& variable);

// The block a recorded call belongs to (H help, L label, D handling, C class,
// U constant unit, T type), or 0 for a call of no block.
char BlockOf(const host::CallRecord& c);
// The blocks of the calls in their order, each run of one block once; with
// `actions`, the setting of an action list counts as a block of its own, A.
std::string BlockOrder(const std::vector<host::CallRecord>& calls, bool actions = false);

}  // namespace qrvtest

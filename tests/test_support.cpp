#include "tests/test_support.h"

#include "frame/identity.h"

namespace qrvtest {

std::string ModuleFile() { return QRV_MODULE_FILE; }

LoadedDevice LoadDevice(const std::string& path) {
  LoadedDevice d;
  d.module = host::LoadedModule::Load(path);
  d.info = d.module->CreateInstance(frame::identity::kClsidKernelInformation).As<host::IKernelInformation>();
  d.model = d.module->CreateInstance(frame::identity::kClsidDDDataModel).As<host::IDDDataModel>();
  return d;
}

void RegisteredHost::SetUp() {
  device_ = LoadDevice();
  host_ = std::make_unique<host::ReferenceHost>();
  host_->RegisterAll(*device_.model);
}

void RegisteredHost::TearDown() {
  host_.reset();
  device_.info = nullptr;
  device_.model = nullptr;
}

}  // namespace qrvtest

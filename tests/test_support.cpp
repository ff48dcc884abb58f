/*
 * Loads the module into a device and, for each fixture test, builds a reference host over its data
 * model, then feeds that host array elements and collection members. The remaining helpers turn
 * recorded host calls into strings, counts of variable reads and the order of attribute blocks.
 * With these, tests can check what a computation asked the host for, and in which order.
 */
#include "tests/test_support.h"

#include "frame/identity.h"

namespace qrvtest {

std::string ModuleFile() { return QRV_MODULE_FILE; }

LoadedDevice LoadDevice(const std::string& path) {
  LoadedDevice d;
  d.module = host::LoadedModule::Load(path);
  // Both objects are made through the module's factories by class identifier, and the module
  // pointer is kept in the device alongside them.
  d.info = d.module->CreateInstance(frame::identity::kClsidKernelInformation).As<host::IKernelInformation>();
  d.model = d.module->CreateInstance(frame::identity::kClsidDDDataModel).As<host::IDDDataModel>();
  return d;
}

void RegisteredHost::SetUp() {
  // Each test gets a freshly loaded device, which must come before the host because RegisterAll
  // reads its model.
  device_ = LoadDevice();
  host_ = std::make_unique<host::ReferenceHost>();
  host_->RegisterAll(*device_.model);
}

void RegisteredHost::TearDown() {
  // The host is released first, then the two COM pointers, while device_ still holds the module.
  host_.reset();
  device_.info = nullptr;
  device_.model = nullptr;
}

void RegisteredHost::SetElements(const std::string& array, const std::vector<Element>& elements) {
  auto list = host::Create<host::IArrayElementList>(host::HostClass::ArrayElementList);
  for (const auto& e : elements) {
    auto element = host::Create<host::IArrayElement>(host::HostClass::ArrayElement);
    element->SetIndex(e.index);
    element->SetReference(host::NewReference(e.name, e.kind));
    list->Add(element, 0, 0);
  }
  // The whole list replaces the array's elements; Find needs the array to be registered under that
  // name.
  Host().Find(array, host::kItemArray).As<host::IItemArrayAttrs>()->SetElements(list);
}

void RegisteredHost::SetMembers(const std::string& collection, const std::vector<Member>& members) {
  auto list = host::Create<host::ICollectionMemberList>(host::HostClass::CollectionMemberList);
  for (const auto& m : members) {
    auto member = host::Create<host::ICollectionMember>(host::HostClass::CollectionMember);
    member->SetName(m.name);
    member->SetReference(host::NewReference(m.item, m.kind));
    list->Add(member);
  }
  Host().Find(collection, host::kCollection).As<host::ICollectionAttrs>()->SetMembers(list);
}

void RegisteredHost::AssignPrimaryStream(const std::string& stream) {
  // Each call replaces a whole list, so a second stream takes element 1 of dynamic_variables while
  // the first keeps its members.
  SetElements("dynamic_variables", {{1, stream, host::kCollection}});
  SetMembers(stream, {{"DIGITAL_UNITS", "unitvolflow"},
                      {"DIGITAL_VALUE", "volumeflow1"},
                      {"ANALOG_VALUE", "iout1actcur"},
                      {"PERCENT_RANGE", "flow_percent_range"}});
}

std::vector<host::CallRecord> RegisteredHost::RecordedVarAttrs(const std::string& name) {
  host::CallRecorder rec;
  {
    // Only calls made while `on` lives are recorded; the inner scope ends recording before Calls
    // is read.
    host::ScopedRecording on(rec);
    Host().ComputeVarAttrs(*Model(), name);
  }
  return rec.Calls();
}

std::vector<std::string> Recorded(const std::vector<host::CallRecord>& calls) {
  std::vector<std::string> out;
  for (const auto& c : calls) out.push_back(c.ToString());
  return out;
}

std::vector<std::string> Recorded(const host::CallRecorder& recorder) { return Recorded(recorder.Calls()); }

std::size_t Reads(const host::CallRecorder& rec, const std::string& variable) {
  std::size_t n = 0;
  // Counts only arguments that match exactly, a reference to the variable with 0; any other
  // argument form is not counted.
  for (const auto& c : rec.Filter("IKernel", "GetVariable"))
    if (c.args == "ref(" + variable + ",0)") ++n;
  return n;
}

// Any other IVariableAttrs member maps to 0, as does any interface not named here. Creating a type
// descriptor or enum value counts as part of the type block.
char BlockOf(const host::CallRecord& c) {
  if (c.iface == "IVariableAttrs") {
    if (c.member == "SetHelp") return 'H';
    if (c.member == "SetLabel") return 'L';
    if (c.member == "SetHandling") return 'D';
    if (c.member == "GetClass") return 'C';
    if (c.member == "SetConstantUnit") return 'U';
    if (c.member == "GetTypeDescriptor" || c.member == "SetTypeDescriptor") return 'T';
    return 0;
  }
  if (c.iface == "IClassFlags") return 'C';
  if (c.iface == "ITypeDescriptor" || c.iface == "IEnumValue") return 'T';
  if (c.iface == "new" && (c.member == "TypeDescriptor" || c.member == "EnumValue")) return 'T';
  return 0;
}

std::string BlockOrder(const std::vector<host::CallRecord>& calls, bool actions) {
  std::string order;
  for (const auto& c : calls) {
    char b = BlockOf(c);
    // Any IVariableAttrs member ending in Actions becomes A, even one that BlockOf mapped to 0.
    if (actions && c.iface == "IVariableAttrs" && c.member.ends_with("Actions")) b = 'A';
    // Zero codes are skipped without breaking a run: H, 0, H gives "H", while H, L, H gives "HLH".
    if (b && (order.empty() || order.back() != b)) order += b;
  }
  return order;
}

}  // namespace qrvtest

// The sensor configuration selector. A configuration is offered only while no
// assignment uses a value it lacks (the option flags, recomputed by the
// pre-edit methods just before an edit), and the insertion configurations only
// for an amplifier of software generation 2.
#include <initializer_list>
#include <string_view>

#include "variables/process/process.h"
#include "variables/process/rules.h"

namespace process {

using namespace protocol;

namespace {

// None of the flags is set: every flag read, in the order given, even when an
// earlier one already decides.
Condition NoneSet(std::initializer_list<std::string_view> flags) {
  std::vector<std::string_view> list(flags);
  return [list](const Reader& r) {
    bool none = true;
    for (std::string_view flag : list) {
      const bool set = r.Set(flag);
      none = none && !set;
    }
    return none;
  };
}

bool InsertionAmplifier(const Reader& r) { return r.Eq("amplswgeneration", 2); }

}  // namespace

const std::vector<VariableDef>& SensorConfigurationVariables() {
  static const std::vector<VariableDef> defs = {
      {
          .name = "transconf",
          .order = "LCDAT",
          .label = "Sensor config.|049Sensorkonfig.",
          .handling = ReadWriteUnless(WriteProtected),
          .classes = {DEVICE},
          // The bound is the instrument's, larger than any value offered; there
          // is no entry for channel 2 alone (2, 6).
          .type = {.code = ENUMERATED,
                   .size = 1,
                   .bound = 28,
                   .entries =
                       {
                           If(NoneSet({"_assigncalc", "_assignch2", "_assign_net_or_totvolflow", "_relassignfail12",
                                       "_pzreturnonch12"}),
                              {Entry(1, "Clamp On CH1|049Clamp On K1")}),
                           If(NoneSet({"_relassignfail12", "_pzreturnonch12", "_assign_net_or_totvolflow"}),
                              {Entry(3, "Cl CH1&2 1Point|049Cl K1&2 1M.St.")}),
                           If(NoneSet({"_assigncalc"}), {Entry(4, "Cl CH1&2 2Points|049Cl K1&2 2M.St.")}),
                           If(InsertionAmplifier,
                              {
                                  If(NoneSet({"_assigncalc"}), {Entry(8, "Ins. CH1&2 2Points|049Ins. K1&2 2M.St.")}),
                                  If(NoneSet({"_relassignfail12", "_pzreturnonch12", "_assign_net_or_totvolflow"}),
                                     {Entry(7, "Ins. CH1&2 1Point|049Ins. K1&2 1M.St.")}),
                                  If(NoneSet({"_assigncalc", "_assignch2", "_assign_net_or_totvolflow",
                                              "_relassignfail12", "_pzreturnonch12"}),
                                     {Entry(5, "Insertion CH1|049Insertion K1")}),
                              }),
                       }},
          // The option methods recompute the flags (and re-read the amplifier
          // generation) that decide the entries.
          .pre_edit = std::vector<ActionDef>{{"test_assigncalc"},
                                             {"test_assignch1"},
                                             {"test_assignch2"},
                                             {"test_relassignfail12"},
                                             {"test_pzreturnonch12"},
                                             {"test_assign_net_or_totvolflow"},
                                             {"test_ampswgeneration"}},
          .post_edit = std::vector<ActionDef>{{"give_update_notice"}},
      },
  };
  return defs;
}

}  // namespace process

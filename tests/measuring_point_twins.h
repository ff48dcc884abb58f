// Channel 2 against channel 1. Every channel-2 procedure should be its twin's
// with the channel's names, the channel-marked texts and the configuration
// values in their channel-2 form. The fixture runs both twins in the same
// situations (channel 1 with its values; channel 2 with the same values under
// the channel-2 names and the configuration mapped) and compares what the host
// sees, call by call, after renaming the channel-1 calls. Whatever still
// differs is a departure from the rule; a test lists the departures it expects.
//
// The renaming here is the test's own statement of the rule, kept apart from
// the module's, so a slip in either shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/reference_host/recorder.h"
#include "tests/test_support.h"
#include "variables/protocol/builders.h"

namespace qrvtest {

// ---------------------------------------------------------------- the template

// The channel-1 variables of each family, in registration order, and the two
// channel-1 placeholders that have a twin.
inline const std::vector<std::pair<std::string, std::vector<std::string>>>& TemplateFamilies() {
  static const std::vector<std::pair<std::string, std::vector<std::string>>> families = {
      {"wall thickness",
       {"measurecd1", "pipematerialcd1", "speedlong1", "refthickvalue1", "dispspeedlong1", "wallthick1",
        "thicksensorcal1"}},
      {"clamp-on pipe",
       {"drypipedata1", "drydiameter1", "drycirc1", "drythick1", "dryrough1", "dry1speed1", "dryfluid1", "drytemp1",
        "dry1speed2", "dryvisc1"}},
      {"clamp-on sensor",
       {"sensortyp1", "sensorcable1", "sensormounting1", "sensor1pos1", "sensor1pos2", "sensordist1", "wirelength1"}},
      {"insertion pipe",
       {"wetdiameter1", "wetcirc1", "wetthick1", "wetrough1", "wetangle1", "wetdisplacement1", "wettrack1",
        "wetvisc1"}},
      {"insertion sensor",
       {"wetsensortyp1", "wetsensorcable1", "wetsensormounting1", "wetsensordist1", "wetsensordevdist1",
        "wetsensorarclength1", "wetsensordevarclength1", "wetdist1", "wetdevdist1"}},
      {"process", {"lowflow1", "polarity1", "direction1", "sensorposcheck1"}},
      {"time measurement",
       {"flowdelta1", "flow1runtime1", "flow1runtime2", "flowspeed1", "minsvelocliq1", "maxsvelocliq1",
        "signalgain1"}},
      {"calibration", {"calf1", "corrfactor1", "pipo1", "pipoadjust1"}},
      {"placeholders", {"wetempty1", "dryempty1"}},
  };
  return families;
}

// The channel-1 names of the named families, in the order given.
inline std::vector<std::string> TwinFamilies(std::initializer_list<std::string_view> names) {
  std::vector<std::string> out;
  for (std::string_view name : names) {
    bool found = false;
    for (const auto& [family, members] : TemplateFamilies())
      if (family == name) {
        out.insert(out.end(), members.begin(), members.end());
        found = true;
      }
    if (!found) ADD_FAILURE() << "no family '" << name << "' in the channel template";
  }
  return out;
}

// Option flags and methods a channel-1 procedure names.
inline const std::vector<std::string>& ChannelFlagsAndMethods() {
  static const std::vector<std::string> names = {"_1traversesch1", "_2traversesch1", "_3traversesch1",
                                                 "_4traversesch1", "_pipoadj1annul",  "test_diameter1",
                                                 "set_pipoadj1"};
  return names;
}

// Channel-2 form of a name: the first 1 becomes 2; the traverse flags count
// with their first digit and change the last one.
inline std::string TwinName(std::string_view channel1) {
  std::string name(channel1);
  if (name.starts_with("_") && name.ends_with("sch1")) {
    name.back() = '2';
  } else if (auto at = name.find('1'); at != std::string::npos) {
    name[at] = '2';
  }
  return name;
}

// The configuration a channel-2 procedure sees where its twin sees `t`: the
// channel-1 configurations 1 and 5 trade places with 2 and 6.
inline std::int32_t TwinConfiguration(std::int32_t t) {
  switch (t) {
    case 1: return 2;
    case 2: return 1;
    case 5: return 6;
    case 6: return 5;
    default: return t;
  }
}

// Texts that name their channel: labels with "CH1" / "K1", and the entries of
// the sensor position check naming the positions of its channel.
struct ChannelText {
  std::string_view variable;
  std::string_view member;  // "IVariableAttrs.SetLabel" or "IEnumValue.SetDescription"
  std::string_view from;
  std::string_view to;
};
inline const std::vector<ChannelText>& ChannelTexts() {
  static const std::vector<ChannelText> texts = [] {
    std::vector<ChannelText> t;
    for (std::string_view v :
         {"sensorposcheck1", "flowdelta1", "flow1runtime1", "flow1runtime2", "flowspeed1", "signalgain1"}) {
      t.push_back({v, "IVariableAttrs.SetLabel", "CH1", "CH2"});
      t.push_back({v, "IVariableAttrs.SetLabel", "K1", "K2"});
    }
    t.push_back({"sensorposcheck1", "IEnumValue.SetDescription", "Sensor1pos1(2)", "Sensor2pos1(2)"});
    return t;
  }();
  return texts;
}

// ---------------------------------------------------------------- situations

// Current values under their channel-1 names.
using TwinValues = std::vector<std::pair<std::string, host::Variant>>;

// A few scenes that between them turn every condition of the template both
// ways (service code, write protection, sensor type, mode, traverses, position
// check, diameter on either side of the limits, length unit, amplifier
// generation, option flags, flow format). Each is run with `transconf` 0 to 9.
inline std::vector<TwinValues> DefaultTwinScenes() {
  using host::Variant;
  const auto service = Variant::Long(static_cast<std::int32_t>(protocol::ServiceCodeSetting()));
  auto scene = [&](bool code, std::int32_t protect, std::int32_t type, std::int32_t mode, std::int32_t mounting,
                   std::int32_t check, double diameter, std::int32_t unit, std::int32_t generation,
                   std::array<std::int32_t, 4> traverses, std::int32_t flow_format, std::int32_t annul) {
    return TwinValues{
        {"hartaccesscode", code ? service : Variant::Long(0)},
        {"write_protect", Variant::Long(protect)},
        {"sensortyp1", Variant::Long(type)},
        {"wetsensortyp1", Variant::Long(type)},
        {"measurecd1", Variant::Long(mode)},
        {"sensormounting1", Variant::Long(mounting)},
        {"wetsensormounting1", Variant::Long(mounting)},
        {"sensorposcheck1", Variant::Long(check)},
        {"drydiameter1", Variant::Double(diameter)},
        {"unitlength_display", Variant::Long(unit)},
        {"amplswgeneration", Variant::Long(generation)},
        {"_1traversesch1", Variant::Long(traverses[0])},
        {"_2traversesch1", Variant::Long(traverses[1])},
        {"_3traversesch1", Variant::Long(traverses[2])},
        {"_4traversesch1", Variant::Long(traverses[3])},
        {"dispformatflow", Variant::Long(flow_format)},
        {"_pipoadj1annul", Variant::Long(annul)},
        {"pipoadjust1", Variant::Long(annul)},
    };
  };
  return {
      scene(true, 0, 1, 3, 2, 1, 100.0, 1, 2, {1, 1, 1, 1}, 3, 1),
      scene(false, 1, 7, 2, 1, 0, 700.0, 2, 1, {0, 0, 0, 0}, 0, 0),
      scene(true, 0, 8, 1, 3, 1, 20.0, 2, 2, {1, 0, 1, 0}, 1, 1),
      scene(true, 250, 9, 0, 4, 1, 649.9, 1, 2, {0, 1, 0, 1}, 5, 0),
      scene(false, 0, 2, 4, 5, 1, 25.0, 3, 2, {1, 1, 1, 1}, 6, 1),
  };
}

// ---------------------------------------------------------------- departures

enum class TwinProcedure { Attributes, Validity };

struct Departure {
  std::string variable;  // the channel-2 name
  TwinProcedure procedure;
  auto operator<=>(const Departure&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Departure& d) {
  return out << d.variable << (d.procedure == TwinProcedure::Attributes ? " attributes" : " validity");
}

// The fixture. Derive a test's own fixture from it, or use it directly.
class MeasuringPointTwins : public RegisteredHost {
 protected:
  // Every channel-2 procedure of the given channel-1 variables that does not
  // follow from its twin, with the first difference seen. A channel-1 variable
  // whose attribute procedure makes no call at all fails the test: a twin of
  // nothing would follow the rule trivially.
  std::map<Departure, std::string> Departures(const std::vector<std::string>& channel1,
                                              const std::vector<TwinValues>& scenes = DefaultTwinScenes()) {
    std::map<Departure, std::string> found;
    std::vector<bool> described(channel1.size(), false);
    for (std::size_t s = 0; s < scenes.size(); ++s) {
      for (std::int32_t t = 0; t <= 9; ++t) {
        for (const auto& [name, value] : scenes[s]) {
          Host().SetValue(name, value);
          if (IsChannelName(name)) Host().SetValue(TwinName(name), value);
        }
        for (std::size_t i = 0; i < channel1.size(); ++i) {
          const std::string& one = channel1[i];
          const std::string two = TwinName(one);
          const std::string where = "scene " + std::to_string(s) + ", transconf " + std::to_string(t);
          for (auto procedure : {TwinProcedure::Attributes, TwinProcedure::Validity}) {
            Host().SetValue("transconf", host::Variant::Long(t));
            const auto first = Record(one, procedure);
            Host().SetValue("transconf", host::Variant::Long(TwinConfiguration(t)));
            const auto second = Record(two, procedure);
            if (procedure == TwinProcedure::Attributes && !first.empty()) described[i] = true;
            std::vector<std::string> expected;
            for (const auto& c : first) expected.push_back(InChannel2(one, c));
            const Departure d{two, procedure};
            if (found.contains(d)) continue;
            if (auto diff = FirstDifference(expected, second)) found[d] = where + ": " + *diff;
          }
        }
      }
    }
    for (std::size_t i = 0; i < channel1.size(); ++i)
      if (!described[i]) ADD_FAILURE() << channel1[i] << " makes no call: it is not described";
    return found;
  }

  // The departures found, without their differences, for comparison with a list.
  static std::vector<Departure> Keys(const std::map<Departure, std::string>& found) {
    std::vector<Departure> keys;
    for (const auto& [d, diff] : found) keys.push_back(d);
    return keys;
  }

  // ---- plain helpers for the family tests

  // Current values; an integer is a Long, a real a Double.
  struct Value {
    std::string name;
    host::Variant value;
    Value(std::string n, std::int32_t v) : name(std::move(n)), value(host::Variant::Long(v)) {}
    Value(std::string n, double v) : name(std::move(n)), value(host::Variant::Double(v)) {}
  };
  void Set(std::initializer_list<Value> values) {
    for (const auto& v : values) Host().SetValue(v.name, v.value);
  }
  void Set(const std::vector<Value>& values) {
    for (const auto& v : values) Host().SetValue(v.name, v.value);
  }
  void SetServiceCode(bool entered) {
    Host().SetValue("hartaccesscode",
                    host::Variant::Long(entered ? static_cast<std::int32_t>(protocol::ServiceCodeSetting()) : 0));
  }

  // The validity both procedures give; a failure when they disagree.
  bool Valid(const std::string& name) {
    const bool by_validity = Host().ComputeVarValidity(*Model(), name);
    const bool by_attributes = Host().ComputeVarAttrs(*Model(), name)->GetValidity();
    EXPECT_EQ(by_validity, by_attributes) << name;
    return by_attributes;
  }

  // The attributes as computed now.
  host::ComPtr<host::IVariableAttrs> Attrs(const std::string& name) { return Host().ComputeVarAttrs(*Model(), name); }

  // The items one attribute computation names, in order: a variable read as
  // its name, a method as "name()".
  std::vector<std::string> NamesRead(const std::string& name) {
    std::vector<std::string> out;
    for (const auto& c : RecordedVarAttrs(name)) {
      if (c.iface != "IItemReference" || c.member != "SetNameAndKind") continue;
      const std::size_t close = c.args.find('"', 1);
      const std::string item = c.args.substr(1, close - 1);
      out.push_back(c.args.ends_with(", 0") ? item : item + "()");
    }
    return out;
  }

  // The calls of one computation that match "Interface.Member", as printed.
  std::vector<std::string> CallsOf(const std::string& name, const std::string& member) {
    std::vector<std::string> out;
    for (const auto& c : RecordedVarAttrs(name))
      if (c.iface + "." + c.member == member) out.push_back(c.ToString());
    return out;
  }

  static std::vector<std::int32_t> EntryValues(const host::ComPtr<host::IVariableAttrs>& v) {
    std::vector<std::int32_t> out;
    for (auto& e : v->GetTypeDescriptor()->GetEnumValues()) out.push_back(e->GetValue());
    return out;
  }
  static std::vector<std::string> EntryTexts(const host::ComPtr<host::IVariableAttrs>& v) {
    std::vector<std::string> out;
    for (auto& e : v->GetTypeDescriptor()->GetEnumValues()) out.push_back(e->GetDescription());
    return out;
  }
  static std::vector<std::int32_t> ClassFlags(const host::ComPtr<host::IVariableAttrs>& v) {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 0; i <= 12; ++i)
      if (v->GetClass()->GetFlag(i)) out.push_back(i);
    return out;
  }

  static bool IsChannelName(const std::string& name) {
    for (const auto& [family, members] : TemplateFamilies())
      if (std::find(members.begin(), members.end(), name) != members.end()) return true;
    const auto& others = ChannelFlagsAndMethods();
    return std::find(others.begin(), others.end(), name) != others.end();
  }

 private:
  // The calls the host sees during one request.
  std::vector<host::CallRecord> Record(const std::string& name, TwinProcedure procedure) {
    host::CallRecorder rec;
    {
      host::ScopedRecording on(rec);
      if (procedure == TwinProcedure::Attributes)
        Host().ComputeVarAttrs(*Model(), name);
      else
        Host().ComputeVarValidity(*Model(), name);
    }
    return rec.Calls();
  }

  // A channel-1 call as its twin should make it: channel names in quotes and
  // in references renamed, channel-marked texts of the variable renamed.
  static std::string InChannel2(const std::string& variable, const host::CallRecord& call) {
    static const std::map<std::string, std::string, std::less<>> twins = [] {
      std::map<std::string, std::string, std::less<>> m;
      for (const auto& [family, members] : TemplateFamilies())
        for (const auto& n : members) m[n] = TwinName(n);
      for (const auto& n : ChannelFlagsAndMethods()) m[n] = TwinName(n);
      return m;
    }();
    // A name stands whole between quotes, or after "ref(" up to the comma.
    std::string args;
    const std::string& in = call.args;
    std::size_t at = 0;
    while (at < in.size()) {
      std::size_t start = std::string::npos, end = std::string::npos;
      if (in[at] == '"') {
        start = at + 1;
        end = in.find('"', start);
      } else if (in.compare(at, 4, "ref(") == 0) {
        start = at + 4;
        end = in.find(',', start);
      }
      if (start == std::string::npos || end == std::string::npos) {
        args += in[at++];
        continue;
      }
      const std::string_view token(in.data() + start, end - start);
      auto twin = twins.find(token);
      args.append(in, at, start - at);
      args += twin == twins.end() ? std::string(token) : twin->second;
      at = end;
      args += in[at++];
    }
    const std::string member = call.iface + "." + call.member;
    for (const auto& t : ChannelTexts())
      if (t.variable == variable && t.member == member) args = ReplaceAll(args, t.from, t.to);
    return member + "(" + args + ")";
  }

  static std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
    return text;
  }

  static std::optional<std::string> FirstDifference(const std::vector<std::string>& expected,
                                                    const std::vector<host::CallRecord>& actual) {
    const std::size_t n = std::max(expected.size(), actual.size());
    for (std::size_t i = 0; i < n; ++i) {
      const std::string want = i < expected.size() ? expected[i] : "(nothing)";
      const std::string got = i < actual.size() ? actual[i].ToString() : "(nothing)";
      if (want != got) return "call " + std::to_string(i) + ": twin's " + want + ", channel 2's " + got;
    }
    return std::nullopt;
  }
};

}  // namespace qrvtest

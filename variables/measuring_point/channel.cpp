/*
 * Derives channel-2 variable definitions from channel-1 ones. Channel2 copies a definition and
 * renames it and its action methods with Channel2Name. It also points its reads at a translation
 * that renames channel variables and flags and maps transconf constants, and it rewrites
 * channel-marked labels and the position-check entries. Derived strings are interned by Keep, so
 * the string_views stored in definitions stay valid. BothChannels appends the twins and applies
 * departures.
 */
#include "variables/measuring_point/channel.h"

#include <algorithm>
#include <array>
#include <deque>
#include <mutex>

#include "host/com/com.h"

namespace measuring_point {

namespace {

// The read translation renames only these names and the flags below; a read of any other variable
// keeps its name in channel 2.
constexpr std::array<std::string_view, 58> kChannel1Variables = {
    // Wall-thickness measurement
    "measurecd1", "pipematerialcd1", "speedlong1", "refthickvalue1", "dispspeedlong1", "wallthick1",
    "thicksensorcal1",
    // Clamp-on pipe and fluid data
    "drypipedata1", "drydiameter1", "drycirc1", "drythick1", "dryrough1", "dry1speed1", "dryfluid1", "drytemp1",
    "dry1speed2", "dryvisc1",
    // Clamp-on sensor data and sensor positions
    "sensortyp1", "sensorcable1", "sensormounting1", "sensor1pos1", "sensor1pos2", "sensordist1", "wirelength1",
    // Insertion pipe data
    "wetdiameter1", "wetcirc1", "wetthick1", "wetrough1", "wetangle1", "wetdisplacement1", "wettrack1", "wetvisc1",
    // Insertion sensor data
    "wetsensortyp1", "wetsensorcable1", "wetsensormounting1", "wetsensordist1", "wetsensordevdist1",
    "wetsensorarclength1", "wetsensordevarclength1", "wetdist1", "wetdevdist1",
    // Process parameters
    "lowflow1", "polarity1", "direction1", "sensorposcheck1",
    // Time measurement and signal diagnostics
    "flowdelta1", "flow1runtime1", "flow1runtime2", "flowspeed1", "minsvelocliq1", "maxsvelocliq1", "signalgain1",
    // Calibration
    "calf1", "corrfactor1", "pipo1", "pipoadjust1",
    // Placeholders with a twin
    "wetempty1", "dryempty1",
};

// The option flags a channel-1 procedure reads.
constexpr std::array<std::string_view, 5> kChannel1Flags = {
    "_1traversesch1", "_2traversesch1", "_3traversesch1", "_4traversesch1", "_pipoadj1annul",
};

// Labels that name their channel ("CH1", German "K1"), and the entries of the
// sensor position check, which name the positions of their channel.
constexpr std::array<std::string_view, 6> kChannelMarkedLabels = {
    "sensorposcheck1", "flowdelta1", "flow1runtime1", "flow1runtime2", "flowspeed1", "signalgain1",
};
constexpr std::string_view kPositionCheck = "sensorposcheck1";

bool IsChannelName(std::string_view name) {
  return std::find(kChannel1Variables.begin(), kChannel1Variables.end(), name) != kChannel1Variables.end() ||
         std::find(kChannel1Flags.begin(), kChannel1Flags.end(), name) != kChannel1Flags.end();
}

constexpr protocol::ReadTranslation kChannel2Reads{
    .name = [](std::string_view variable) {
      return IsChannelName(variable) ? Channel2Name(variable) : std::string(variable);
    },
    .constant = [](std::string_view variable, std::int64_t constant) -> std::int64_t {
      // Only constants compared with transconf change, so a transconf constant of 7 passes
      // unchanged, as does any constant compared with another variable.
      if (variable != "transconf") return constant;
      if (constant == 1) return 2;
      if (constant == 5) return 6;
      return constant;
    },
};

// An absent list stays absent rather than becoming empty; each method is renamed and interned,
// e.g. set_pipoadj1 becomes set_pipoadj2.
std::optional<std::vector<protocol::ActionDef>> Channel2Actions(const std::optional<std::vector<protocol::ActionDef>>& list) {
  if (!list) return std::nullopt;
  std::vector<protocol::ActionDef> actions = *list;
  for (auto& a : actions) a.method = Keep(Channel2Name(a.method));
  return actions;
}

// Recurses into each entry's nested block so conditional entries are renamed too; empty
// descriptions are skipped.
void RenameEntries(std::vector<protocol::EnumNode>& entries, std::string_view from, std::string_view to) {
  for (auto& e : entries) {
    if (!e.description.empty()) e.description = Replaced(e.description, from, to);
    RenameEntries(e.block, from, to);
  }
}

}  // namespace

std::span<const std::string_view> Channel1Variables() { return kChannel1Variables; }

std::string Channel2Name(std::string_view name) {
  std::string result(name);
  // The traverse flags count traverses with their first digit and name the channel last.
  if (result.starts_with("_") && result.ends_with("sch1")) {
    result.back() = '2';
    return result;
  }
  // Only the first 1 changes: sensor1pos1 becomes sensor2pos1 and dry1speed2 becomes dry2speed2; a
  // name without a 1 comes back unchanged.
  if (auto at = result.find('1'); at != std::string::npos) result[at] = '2';
  return result;
}

const protocol::ReadTranslation& Channel2Reads() { return kChannel2Reads; }

std::string_view Keep(std::string text) {
  // Definitions are built once; their derived texts live as long as the module.
  // Families are built on first use, possibly from two threads of a host at once.
  static std::mutex guard;
  // A deque keeps its elements in place on emplace_back, so views handed out earlier stay valid;
  // equal texts share one element, found by linear search under the mutex.
  static std::deque<std::string> kept;
  const std::lock_guard<std::mutex> lock(guard);
  for (const auto& k : kept)
    if (k == text) return k;
  return kept.emplace_back(std::move(text));
}

std::string_view Replaced(std::string_view text, std::string_view from, std::string_view to) {
  std::string result(text);
  // Searching resumes after the inserted text, so a replacement containing the searched text is
  // not replaced again; "CH1/CH1" becomes "CH2/CH2".
  for (std::size_t at = result.find(from); at != std::string::npos; at = result.find(from, at + to.size()))
    result.replace(at, from.size(), to);
  return Keep(std::move(result));
}

protocol::VariableDef Channel2(const protocol::VariableDef& channel1) {
  protocol::VariableDef def = channel1;
  def.name = Keep(Channel2Name(channel1.name));
  def.pre_edit = Channel2Actions(channel1.pre_edit);
  def.post_edit = Channel2Actions(channel1.post_edit);
  def.post_read = Channel2Actions(channel1.post_read);
  // Every twin shares the one static translation; the copied conditions still name channel-1
  // variables, which this translation renames on read.
  def.reads = &Channel2Reads();
  // Only the six marked variables get renamed labels; any other label keeps channel 1's text
  // unchanged.
  if (channel1.label && std::find(kChannelMarkedLabels.begin(), kChannelMarkedLabels.end(), channel1.name) !=
                            kChannelMarkedLabels.end())
    def.label = Replaced(Replaced(*channel1.label, "CH1", "CH2"), "K1", "K2");
  // Position-check entries name sensor positions, so Sensor1pos1(2) becomes Sensor2pos1(2)
  // throughout, nested blocks included.
  if (channel1.name == kPositionCheck) RenameEntries(def.type.entries, "Sensor1pos1(2)", "Sensor2pos1(2)");
  return def;
}

std::vector<protocol::VariableDef> BothChannels(std::vector<protocol::VariableDef> channel1,
                                                const std::vector<Departure>& departures) {
  std::vector<protocol::VariableDef> defs = std::move(channel1);
  const std::size_t count = defs.size();
  // Twins follow their originals in the same order, so index i + count holds the twin of index i.
  for (std::size_t i = 0; i < count; ++i) defs.push_back(Channel2(defs[i]));
  for (const Departure& d : departures) {
    // The search starts after the channel-1 part, so a departure can reach only a twin; if two
    // twins share a name, the first one is changed.
    auto twin = std::find_if(defs.begin() + static_cast<std::ptrdiff_t>(count), defs.end(),
                             [&](const protocol::VariableDef& def) { return def.name == d.twin; });
    if (twin == defs.end())
      throw host::AutomationError(host::E_UNEXPECTED, "QRVTMB_HC9B30201.Variables",
                                  "the departure '" + std::string(d.twin) + "' names no channel-2 variable");
    d.apply(*twin);
  }
  return defs;
}

}  // namespace measuring_point

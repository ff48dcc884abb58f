// The configuration page arrays: one name per position of a matrix page that
// exists in variants. Element i designates the variable at that position when
// the key variable (`hardware_revision` or `transconf`) is i, or a placeholder
// where that configuration has no parameter there. The arrays read nothing;
// whoever lists a position resolves the element with the key's current value.
//
// Channel 2's pipe and sensor arrays are the twins of channel 1's, with the
// placeholders of a configuration without channel 2; the table lists the two
// places where they differ.
#include <array>
#include <functional>
#include <span>
#include <string>

#include "groups/groups.h"
#include "variables/measuring_point/channel.h"

namespace groups {

namespace {

using Keys = std::span<const std::int32_t>;

// `hardware_revision`: 0, 1 and 8 have the pulse/frequency output, 3 current
// output 2 in its place; 8 has no relays.
constexpr std::array<std::int32_t, 4> kRevisions{0, 1, 3, 8};
constexpr std::array<std::int32_t, 3> kWithRelays{0, 1, 3};
// `transconf`: the six sensor configurations the instrument offers.
constexpr std::array<std::int32_t, 6> kConfigurations{1, 3, 4, 5, 7, 8};
constexpr std::array<std::int32_t, 3> kClampOn{1, 3, 4};
constexpr std::array<std::int32_t, 4> kBothChannels{3, 4, 7, 8};
constexpr std::array<std::int32_t, 2> kBothChannelsClampOn{3, 4};
constexpr std::array<std::int32_t, 2> kTwoPoints{4, 8};

bool In(Keys keys, std::int32_t key) {
  for (std::int32_t k : keys)
    if (k == key) return true;
  return false;
}

// One element per key value, in ascending order.
ArrayDef Page(Text name, Keys keys, const std::function<Text(std::int32_t key)>& variable) {
  ArrayDef def{name};
  for (std::int32_t key : keys) def.elements.push_back(Element(key, variable(key)));
  return def;
}

// The variable where the key is in `where`, the placeholder elsewhere.
ArrayDef Only(Text name, Keys keys, Text variable, Keys where, Text placeholder) {
  return Page(name, keys, [=](std::int32_t key) { return In(where, key) ? variable : placeholder; });
}

// Output 2: page 5 (pulse/frequency output) or page 28 (current output 2).
ArrayDef Output2(Text name, Text pulse_frequency, Text current_output_2) {
  return Page(name, kRevisions, [=](std::int32_t rev) { return rev == 3 ? current_output_2 : pulse_frequency; });
}

ArrayDef Relays(Text name, Text variable) { return Only(name, kRevisions, variable, kWithRelays, "relempty"); }

// A channel-1 page position: the clamp-on page's variable and the insertion page's.
struct PositionRow {
  std::int32_t position;
  Text clamp_on;
  Text insertion;
  // What channel 2's twin shows with insertion on channel 1 alone (5), where
  // that is not the placeholder.
  Text channel2_insertion_alone = {};
};

// Pipe data: page 9 (clamp-on) or 11 (insertion), which ends at position 5.
constexpr std::array<PositionRow, 10> kPipeData{{
    {0, "drypipedata1", "wetdiameter1"},
    {1, "drydiameter1", "wetcirc1"},
    {2, "drycirc1", "wetthick1"},
    {3, "drythick1", "wetrough1"},
    {4, "dryrough1", "wetdisplacement1"},
    {5, "dry1speed1", "wetvisc1"},
    {6, "dryfluid1", "wetempty1"},
    {7, "drytemp1", "wetempty1"},
    {8, "dry1speed2", "wetempty1"},
    {9, "dryvisc1", "wetempty1"},
}};

// Sensor data: page 10 (clamp-on, no positions 4 and 9) or 12 (insertion);
// no array for position 1.
constexpr std::array<PositionRow, 9> kSensorData{{
    {0, "sensortyp1", "wetsensortyp1"},
    {2, "sensorcable1", "wetsensorcable1"},
    {3, "sensormounting1", "wetsensormounting1"},
    {4, "dryempty1", "wetsensordist1", "wetsensordist2"},
    {5, "sensor1pos1", "wetsensordevdist1"},
    {6, "sensor1pos2", "wetsensorarclength1"},
    {7, "sensordist1", "wetsensordevarclength1"},
    {8, "wirelength1", "wetdist1"},
    {9, "dryempty1", "wetdevdist1"},
}};

Text PageName(std::string_view group, std::int32_t position) {
  return measuring_point::Keep("page_" + std::string(group) + "_" + std::to_string(position));
}
Text Twin(Text channel1) { return measuring_point::Keep(measuring_point::Channel2Name(channel1)); }

ArrayDef Channel1(std::string_view group, const PositionRow& row) {
  return Page(PageName(group, row.position), kConfigurations,
              [&row](std::int32_t conf) { return In(kClampOn, conf) ? row.clamp_on : row.insertion; });
}

// Without channel 2 (1, 5) the placeholder of the sensor kind; else the twin.
ArrayDef Channel2(std::string_view group, const PositionRow& row) {
  const Text clamp_on = Twin(row.clamp_on);
  const Text insertion = Twin(row.insertion);
  const Text insertion_alone = row.channel2_insertion_alone.empty() ? "wetempty2" : row.channel2_insertion_alone;
  return Page(PageName(group, row.position), kConfigurations, [=](std::int32_t conf) -> Text {
    switch (conf) {
      case 1: return "dryempty2";
      case 5: return insertion_alone;
      default: return In(kClampOn, conf) ? clamp_on : insertion;
    }
  });
}

// Position 1 of channel 2's sensor arrays has no position on either page: it
// shows the insertion sensor type whenever channel 2 measures.
ArrayDef Page19Position1() {
  return Only("page_19_1", kConfigurations, "wetsensortyp2", kBothChannels, "sensdataempty2_edit");
}

std::vector<ArrayDef> Build() {
  std::vector<ArrayDef> out = {
      Output2("page_5_1", "foutmode", "iout2zeroscale"),
      Output2("page_5_2", "foutpulsevalue", "iout2fullscale1"),
      Output2("page_5_3", "foutpulsewidth", "ioutfullscale2"),
      Output2("page_5_4", "foutfreq", "iout2fullscale2"),
      Output2("page_5_5", "foutzeroscale", "iout2actfullscale"),
      Output2("page_5_6", "foutfullscale", "iout2timeconst"),
      Output2("page_5_7", "fouttype", "iout2currange"),
      Output2("page_5_8", "foutfailmode", "iout2failmode"),
      Output2("page_5_9", "foutsim", "iout2sim"),
      Output2("page_5_10", "foutactfreq", "iout2cal1mA"),
      Output2("page_5_11", "foutempty", "iout2cal24mA"),
      Output2("page_5_12", "foutempty", "iout2actcur"),
      Relays("page_6_0", "rel1assign"),
      Relays("page_6_1", "rel1on"),
      Relays("page_6_2", "rel1off"),
      Relays("page_6_3", "rel2assign"),
      Relays("page_6_4", "rel2on"),
      Relays("page_6_5", "rel2off"),
  };
  for (const PositionRow& row : kPipeData) out.push_back(Channel1("9", row));
  for (const PositionRow& row : kSensorData) out.push_back(Channel1("10", row));
  for (const PositionRow& row : kPipeData) out.push_back(Channel2("17", row));
  for (const PositionRow& row : kSensorData) {
    out.push_back(Channel2("19", row));
    if (row.position == 0) out.push_back(Page19Position1());
  }
  const std::vector<ArrayDef> rest = {
      // Channel 2's process data: the low flow, polarity and direction only for
      // a measuring point of its own, the sensor position check only clamp-on.
      Only("page_20_0", kConfigurations, "lowflow2", kTwoPoints, "processparamempty2"),
      Only("page_20_2", kConfigurations, "polarity2", kTwoPoints, "processparamempty2"),
      Only("page_20_3", kConfigurations, "direction2", kTwoPoints, "processparamempty2"),
      Only("page_20_9", kConfigurations, "sensorposcheck2", kBothChannelsClampOn, "processparamempty2"),
      Only("page_21_0", kConfigurations, "flowdelta2", kBothChannels, "timemeasempty2"),
      Only("page_21_1", kConfigurations, "flow2runtime1", kBothChannels, "timemeasempty2"),
      Only("page_21_2", kConfigurations, "flow2runtime2", kBothChannels, "timemeasempty2"),
      Only("page_21_3", kConfigurations, "flowspeed2", kBothChannels, "timemeasempty2"),
      Only("page_21_4", kConfigurations, "minsvelocliq2", kBothChannels, "timemeasempty2"),
      Only("page_21_5", kConfigurations, "maxsvelocliq2", kBothChannels, "timemeasempty2"),
      Only("page_22_1", kConfigurations, "signalgain2", kBothChannels, "signalsempty2"),
      Only("page_23_0", kConfigurations, "calf2", kBothChannels, "calibrdataempty2"),
      Only("page_23_1", kConfigurations, "corrfactor2", kBothChannels, "calibrdataempty2"),
      Only("page_23_2", kConfigurations, "pipo2", kBothChannels, "calibrdataempty2"),
      Only("page_23_4", kConfigurations, "pipoadjust2", kBothChannels, "calibrdataempty2"),
  };
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

}  // namespace

const std::vector<ArrayDef>& PageArrays() {
  static const std::vector<ArrayDef> defs = Build();
  return defs;
}

}  // namespace groups

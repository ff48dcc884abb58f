// Arrays that group output variables without standing for a page position:
// the present value of the second output by hardware revision, the two full
// scales of current output 1 by dual range mode, and the scale settings of
// both current outputs.
#include "groups/groups.h"

namespace groups {

const std::vector<ArrayDef>& OutputSelectorArrays() {
  static const std::vector<ArrayDef> defs = {
      {"output2",
       std::nullopt,
       {
           Element(0, "foutactfreq"),
           Element(1, "foutactfreq"),
           Element(3, "iout2actcur"),
           Element(8, "foutactfreq"),
       }},
      // By the value of `ioutfullscale1`; "automatic" (3) has no element.
      {"iout1fullscale_select",
       std::nullopt,
       {
           Element(1, "iout1fullscale1"),
           Element(2, "iout1fullscale2"),
       }},
      // Positions 1 to 4 of current output 1's page, then of current output 2's.
      {"loop_warning_variables",
       std::nullopt,
       {
           Element(0, "iout1zeroscale"),
           Element(1, "iout1fullscale1"),
           Element(2, "ioutfullscale1"),
           Element(3, "iout1fullscale2"),
           Element(4, "iout2zeroscale"),
           Element(5, "iout2fullscale1"),
           Element(6, "ioutfullscale2"),
           Element(7, "iout2fullscale2"),
       }},
  };
  return defs;
}

}  // namespace groups

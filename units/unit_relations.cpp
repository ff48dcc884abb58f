// The unit relations: the host shows each dependent in the unit its relation's
// unit variable currently holds. No dependent declares a unit of its own.
// unitmicroseconds and unit_0 have no relation: the transit times carry their
// own constant unit, and unit_0 stands for no unit at all.
#include "units/relations.h"

namespace units {

const std::vector<UnitRelationDef>& UnitRelations() {
  static const std::vector<UnitRelationDef> defs = {
      {"unitvolflow_unitrelation", "unitvolflow",
       {"calcvolflow", "volumeflow1", "volumeflow2", "netvolflow", "totvolflow", "lowflow1", "lowflow2"}},
      {"unitvol_unitrelation", "unitvol", {"tot1", "tot2"}},
      {"unitlength_unitrelation1", "unitlength",
       {"drydiameter1", "drycirc1", "drythick1", "dryrough1", "wirelength1", "wetdiameter1", "wetcirc1", "wetthick1",
        "wetrough1", "sensordist1", "refthickvalue1", "wallthick1"}},
      {"unitlength_unitrelation2", "unitlength",
       {"drydiameter2", "drycirc2", "drythick2", "dryrough2", "wirelength2", "wetdiameter2", "wetcirc2", "wetthick2",
        "wetrough2", "sensordist2", "refthickvalue2", "wallthick2"}},
      {"unitlength_unitrelation3", "unitlength",
       {"wetsensordist1", "wetsensordevdist1", "wetsensorarclength1", "wetsensordevarclength1", "wetdist1",
        "wetdevdist1", "wetsensordist2", "wetsensordevdist2", "wetsensorarclength2", "wetsensordevarclength2",
        "wetdist2", "wetdevdist2"}},
      {"unitcablelength_unitrelation", "unitcablelength",
       {"sensorcable1", "sensorcable2", "wetsensorcable1", "wetsensorcable2"}},
      {"unitspeed_unitrelation1", "unitspeed",
       {"calcspeed", "speed1", "dry1speed1", "dry1speed2", "flowspeed1", "minsvelocliq1", "maxsvelocliq1",
        "speedlong1", "dispspeedlong1"}},
      {"unitspeed_unitrelation2", "unitspeed",
       {"speed2", "dry2speed1", "dry2speed2", "flowspeed2", "minsvelocliq2", "maxsvelocliq2", "speedlong2",
        "dispspeedlong2"}},
      {"unittemp_unitrelation", "unittemp", {"drytemp1", "drytemp2"}},
      {"unitvisc_unitrelation", "unitvisc", {"dryvisc1", "wetvisc1", "dryvisc2", "wetvisc2"}},
      {"iout1scaleunits_unitrelation", "iout1scaleunits", {"iout1zeroscale", "iout1fullscale1", "iout1fullscale2"}},
      {"foutpulsevalueunits_unitrelation", "foutpulsevalueunits", {"foutpulsevalue"}},
      {"frequnit_unitrelation", "frequnit", {"foutfreq"}},
      {"foutscaleunits_unitrelation", "foutscaleunits", {"foutzeroscale", "foutfullscale"}},
      {"iout2scaleunits_unitrelation", "iout2scaleunits", {"iout2zeroscale", "iout2fullscale1", "iout2fullscale2"}},
      {"rel1units_unitrelation", "rel1units", {"rel1on", "rel1off"}},
      {"rel2units_unitrelation", "rel2units", {"rel2on", "rel2off"}},
      {"unitseconds_unitrelation", "unitseconds", {"iout1timeconst", "iout2timeconst", "foutpulsewidth", "dispdamping"}},
      // The transit-time differences carry "ns" of their own; only the zero points follow the unit.
      {"unitnanoseconds_unitrelation", "unitnanoseconds", {"pipo1", "pipo2"}},
  };
  return defs;
}

}  // namespace units

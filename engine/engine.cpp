// The engine driver (being filled in): the outputs are finite placeholders until it lands.
#include "engine/engine.h"

namespace {
EngineListener listener;
}

void set_engine_listener(EngineListener l) { listener = std::move(l); }

void predict_path(ProgramState& state, const int16&, const real&, const real&, const real&,
                  const real&, const int16&, const int16&, const real&, const real&, const real&,
                  int16& hops, const int16&, real& muf, real& luf, real& e_cutoff, real& utc) {
    if (listener.on_call) listener.on_call(state);
    hops = 1;
    muf = PATH_MUF_CEILING_MHZ;
    luf = 0;
    e_cutoff = 0;
    utc = 0;
}

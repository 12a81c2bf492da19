// skyhop-predict's sunspot number when none is given: the month's R12 of SUNSPOT.TBL for the
// prediction's month in the year nearest today, else the defaults file's number (or the built-in
// 100), and the note of which the outputs carry.
#pragma once

#include <iosfwd>

#include "core/state.h"
#include "core/sunspot_table.h"
#include "platform/sunspot_file.h"
#include "predict/predict_cli.h"

// Sets state.sunspot_number and o.ssn_source, o.ssn_month and o.ssn_kind. With --ssn or --flux
// only the note is set ("option"). False, with one line on err, when the table found cannot be
// used (unreadable or damaged): the prediction would otherwise run with a number nobody chose.
// load is the data search's SUNSPOT.TBL (platform::load_sunspot_table), read by the caller once
// for all its runs; it is not looked at with --ssn or --flux.
bool choose_sunspot_number(PredictOptions& o, Settings& state, const platform::SunspotLoad& load, std::ostream& err);

// What skyhop-predict's modes share: the end of a run that printed, a picture written, and the
// area mode run_predict hands an --area run to.
#pragma once

#include <iosfwd>
#include <string>

#include "core/state.h"
#include "platform/png_image.h"
#include "predict/predict_cli.h"
#include "predict/run_inputs.h"

// The end of every run that printed: the stream is flushed and checked, so a full disk,
// /dev/full or a closed standard output ends with status 1 and a message instead of a silent 0.
int finish_output(std::ostream& out, std::ostream& err);
// The picture written (to a temporary name, then renamed); false with one line on err naming flag.
bool save_picture(const std::string& flag, const std::string& name, const platform::PaletteImage& image,
                  std::ostream& err);
// The area prediction at the moment given: the picture first (so a picture that cannot be written
// ends the run before anything is printed), then the cells, unless only the picture was asked for.
int run_area(const PredictOptions& o, const Settings& s, const SeaChoice& sea, std::ostream& out, std::ostream& err);

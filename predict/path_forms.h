// The three forms of one path's rows: CSV, JSON and the text table (with the band x hour grid's
// header), all driven by one table of columns.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "core/great_circle.h"
#include "core/state.h"
#include "predict/path_rows.h"
#include "predict/predict_cli.h"

// The CSV header line (with its line end): the row columns, each band's columns numbered from 1,
// then with --mode rel1..relN.
std::string csv_header(int band_count, bool with_rel);
// One row as a CSV line, appended to line.
void append_csv_row(std::string& line, const Row& r, bool with_rel);
void print_csv(std::ostream& out, const std::vector<Row>& rows, int band_count, bool with_rel);
void print_json(std::ostream& out, const PredictOptions& o, const Settings& s, const GreatCirclePath& path,
                const std::string& sea, const std::vector<Row>& rows);
// The two header lines of the table and the grid, and a blank line.
void print_summary(std::ostream& out, const PredictOptions& o, const Settings& s, const GreatCirclePath& path);
void print_table(std::ostream& out, const PredictOptions& o, const Settings& s, const GreatCirclePath& path,
                 const std::vector<Row>& rows);

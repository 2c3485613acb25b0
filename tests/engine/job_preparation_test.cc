/*
 * Writes one small two-record set to disk as three source files, analyses each, and runs the
 * analyses through PrepareJob with a table of type pairs and destinations. Each row names the
 * refusal it expects, and rows expecting none also have the prepared job's image size, destination
 * path and record count checked. The analyses are made once and shared by the rows, so a row
 * differs only in what is asked of its source.
 */
#include "engine/job_preparation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "tests/support/plu_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tarvex {
namespace {

using testing::MakeRecord;
using testing::TempDir;
using testing::WriteImage;

// Both front ends take their refusals from here: each refusal, and what a
// job that may run carries.
TEST(JobPreparationTest, RefusesWhatNoFrontEndMayRun) {
  TempDir dir;
  const std::vector<PLURecord> records = {MakeRecord(1, "Rozok", 15, 25000, "8590000000017"),
                                          MakeRecord(2, "Chlieb", 120, 3500, "8590000000024")};
  const std::string csv = dir.Path("items.csv");
  const std::string orvikB = dir.Path("items.plu");
  const std::string definitionFile = dir.Path("head.out");
  testing::WriteFileBytes(csv, WriteImage(kCsvType, records));
  testing::WriteFileBytes(orvikB, WriteImage(kOrvikBType, records));
  // Same bytes as the CSV file under another name, so a different outcome for this source cannot
  // come from its contents.
  testing::WriteFileBytes(definitionFile, WriteImage(kCsvType, records));
  const CsvOptions options;
  const SourceAnalysis csvSource = AnalyseSource(BuiltinCountryRules(), csv, options);
  const SourceAnalysis orvikBSource = AnalyseSource(BuiltinCountryRules(), orvikB, options);
  const SourceAnalysis definitionSource =
      AnalyseSource(BuiltinCountryRules(), definitionFile, options);
  // The OrvikB rows mean nothing unless the analysis recognised the file as such, so stop here if
  // it did not.
  ASSERT_EQ(orvikBSource.status, SourceStatus::kOrvikB);
  int readOnly = -1;
  // Finds the lowest type number missing from the writable list: if 0 to 3 were writable and 4
  // were not, readOnly would become 4 and the loop would end.
  for (int type = 0; type < kConversionTypeCount && readOnly < 0; ++type) {
    const std::vector<int> writable = WritableTypes(BuiltinCountryRules());
    if (std::find(writable.begin(), writable.end(), type) == writable.end()) readOnly = type;
  }
  // Still -1 if every type is writable, and the rows for an unwritable destination would then have
  // no real type to ask for.
  ASSERT_GE(readOnly, 0);

  struct Case {
    const char* what;
    // Points at one of the analyses above, which outlive the table.
    const SourceAnalysis* source;
    std::string sourcePath;
    // The type to read the source as; -1 stands for no choice made.
    int from;
    int to;
    std::string destination;
    JobRefusal refusal;
  };
  // In the head.out row the destination differs from the source path and the refusal is still
  // expected, so comparing those two paths alone would not pass.
  const Case cases[] = {
      {"CSV into 13", &csvSource, csv, kCsvType, 13, dir.Path("out.dat"), JobRefusal::kNone},
      {"read as a type that does not read it", &csvSource, csv, 13, 5, dir.Path("out.plu"),
       JobRefusal::kNotReadable},
      {"no type chosen", &csvSource, csv, -1, 5, dir.Path("out.plu"), JobRefusal::kNotReadable},
      {"into a type nothing writes", &csvSource, csv, kCsvType, readOnly, dir.Path("out"),
       JobRefusal::kNotWritable},
      {"onto the source", &csvSource, csv, kCsvType, 13, csv, JobRefusal::kWritesOverSource},
      {"definition file onto the source", &definitionSource, definitionFile, kCsvType, 18,
       dir.Path("out.dat"), JobRefusal::kWritesOverSource},
      {"OrvikB exported", &orvikBSource, orvikB, kOrvikBType, kOrvikBExportType,
       dir.Path("out.csv"), JobRefusal::kNone},
      {"OrvikB into another type", &orvikBSource, orvikB, kOrvikBType, kCsvType,
       dir.Path("out.csv"), JobRefusal::kNone},
      {"OrvikB into a type nothing writes", &orvikBSource, orvikB, kOrvikBType, readOnly,
       dir.Path("out"), JobRefusal::kNotWritable},
      {"OrvikB read as another type", &orvikBSource, orvikB, kCsvType, kOrvikBExportType,
       dir.Path("out.csv"), JobRefusal::kNotReadable},
  };
  for (const Case& c : cases) {
    const PreparedJob prepared = PrepareJob(BuiltinCountryRules(), *c.source, c.sourcePath, c.from,
                                            c.to, c.destination, options);
    EXPECT_EQ(prepared.refusal, c.refusal) << c.what;
    // A refused job's contents are left unchecked.
    if (c.refusal != JobRefusal::kNone) continue;
    EXPECT_EQ(prepared.job.sourceImage.size(), c.source->Image().size()) << c.what;
    EXPECT_EQ(prepared.job.destinationPath, c.destination) << c.what;
    // The analysis counted the records; the OrvikB export counts its own.
    EXPECT_EQ(prepared.job.sourceRecordCount, c.to == kOrvikBExportType ? -1 : 2) << c.what;
  }
}

}  // namespace
}  // namespace tarvex

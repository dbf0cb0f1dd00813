// A small send-log table that holds every kind of field the record set compares: numbers, text,
// logicals, plain dates of both lengths and merged date/time fields, with blank, odd and
// clamped values. The query file fuzzer runs every query against it; the seed generator writes
// it as a table seed and names its fields in the query seeds.
#pragma once

#include "platform/Types.h"

// Fields: STATUS N 5, SUB_DATE D 8 + SUB_TIME C 6, COMP_DATE D 8 + COMP_TIME C 6, PRI_DEST C 20,
// SUBJECT C 30, DEFERRED L 1, VIEWED L 1, N_PAGES N 4, UPDATED C 8, PLAIN_DATE D 8,
// SHORT_DATE D 6; eight records, one of them deleted.
BOOL WriteSampleQueueTable(const char* path);

// The run-time prompt: asks the user for the answers of the prompted criteria of a query run.
// The window's prompt dialog implements it and is installed on the record set
// (CRecordSet::SetPrompter). A record set without a prompter leaves prompted criteria with
// empty answers (so they do not restrict the run) and goes on as if OK had been chosen.
#pragma once

#include <vector>

#include "platform/Types.h"

class CCriterion;
class CRecordSet;

class CQueryPrompter {
public:
    virtual ~CQueryPrompter() = default;
    // prompted: the criteria whose values hold a prompt marker, in the order of the run's
    // criteria (owned by the record set). The prompter writes their answers and may change the
    // run's criteria through recordSet's FindCriterion, RemoveCriterion and AddCriterion.
    // fileType: the query's folder kind (1 incoming, anything else outgoing). Shown modally;
    // TRUE when it was closed with OK, anything else stops the run.
    virtual BOOL Prompt(CRecordSet& recordSet, int fileType,
                        const std::vector<CCriterion*>& prompted) = 0;
};

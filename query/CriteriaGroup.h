// A group of criteria, owned by the group. A record passes a group when no criterion of it
// rejects the record; an empty group rejects nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/Types.h"
#include "query/Criterion.h"

class CQueryDefinition;

class CCriteriaGroup {
public:
    CCriteriaGroup() = default;
    // The criterion strings of group index of the definition's criteria: group 0 starts at the
    // first string, group k after the k-th "+" string; the group runs to the next "+" or to the
    // end. A group past the last one, or of an invalid definition, is empty.
    CCriteriaGroup(const CQueryDefinition& definition, size_t index);
    // A group holding the one criterion parsed from text.
    explicit CCriteriaGroup(const char* text);
    CCriteriaGroup(const CCriteriaGroup&) = delete;
    CCriteriaGroup& operator=(const CCriteriaGroup&) = delete;

    size_t GetCount() const { return m_criteria.size(); }
    // Criterion index, or null past the end.
    CCriterion* GetAt(size_t index) const;
    // The first criterion whose name equals name exactly (case-sensitive), or null.
    CCriterion* FindByName(const char* name) const;
    // Appends the criterion; the group takes it over. Null is ignored.
    void Add(CCriterion* criterion);
    // Removes the criterion and deletes it; FALSE (and nothing deleted) when the group does not
    // hold it.
    BOOL Remove(CCriterion* criterion);

private:
    std::vector<std::unique_ptr<CCriterion>> m_criteria;
};

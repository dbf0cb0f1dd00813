/*
 * Cuts one group out of a definition's flat list of criterion strings and holds its criteria as
 * owned objects. The pointers handed out stay the group's property and are valid until that
 * criterion is removed or the group is destroyed.
 */
#include "query/CriteriaGroup.h"

#include <cstring>
#include <string>

#include "query/QueryDefinition.h"

namespace {

const char GROUP_SEPARATOR[] = "+";

}  // namespace

CCriteriaGroup::CCriteriaGroup(const CQueryDefinition& definition, size_t index)
{
    std::vector<std::string> strings = definition.GetCriteriaStrings();
    size_t position = 0;
    size_t separators = 0;
    // For "A", "+", "B", "C" and index 1 this stops at position 2 with one separator counted, and
    // the loop below adds B and C. Index 2 runs off the end with one separator and leaves the
    // group empty.
    while (separators < index && position < strings.size()) {
        if (strings[position] == GROUP_SEPARATOR) {
            ++separators;
        }
        ++position;
    }
    if (separators < index) {
        return;
    }
    for (; position < strings.size() && strings[position] != GROUP_SEPARATOR; ++position) {
        Add(new CCriterion(strings[position].c_str()));
    }
}

CCriteriaGroup::CCriteriaGroup(const char* text)
{
    Add(new CCriterion(text));
}

CCriterion* CCriteriaGroup::GetAt(size_t index) const
{
    return index < m_criteria.size() ? m_criteria[index].get() : nullptr;
}

CCriterion* CCriteriaGroup::FindByName(const char* name) const
{
    if (!name) {
        return nullptr;
    }
    for (const std::unique_ptr<CCriterion>& criterion : m_criteria) {
        if (std::strcmp(criterion->GetName(), name) == 0) {
            return criterion.get();
        }
    }
    return nullptr;
}

void CCriteriaGroup::Add(CCriterion* criterion)
{
    if (criterion) {
        // Growth of the vector moves only the owning pointers, so criteria already handed out keep
        // their addresses.
        m_criteria.emplace_back(criterion);
    }
}

BOOL CCriteriaGroup::Remove(CCriterion* criterion)
{
    for (auto it = m_criteria.begin(); it != m_criteria.end(); ++it) {
        // Compared by address: another object with the same text is not removed.
        if (it->get() == criterion) {
            m_criteria.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

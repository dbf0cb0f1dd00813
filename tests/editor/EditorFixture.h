// Query files, tables and a document for the query editor's forms.
#pragma once

#include <string>
#include <vector>

#include "tests/browser/BrowserFixture.h"

class CEditorTest : public CBrowserTest {
protected:
    // The criterion strings stored in the query file now, read from a fresh definition.
    std::vector<std::string> StoredCriteria(Platform::CFileHandle& file)
    {
        CQueryDefinition definition(&file);
        EXPECT_TRUE(definition.IsValid());
        std::vector<std::string> strings;
        for (const std::string& text : definition.GetCriteriaStrings()) {
            if (text != "+")
                strings.push_back(text);
        }
        return strings;
    }

    // An outgoing query over one send table with the given stored criteria.
    std::string SendQuery(const std::vector<std::vector<const char*>>& criteria)
    {
        return WriteQuery("send.qry", 0, {Table("send.dbf", {})}, criteria);
    }

    std::string ReceiveQuery(const std::vector<std::vector<const char*>>& criteria)
    {
        return WriteQuery("recv.qry", 1, {Table("recv.dbf", {})}, criteria);
    }
};

// The check the listing model tests make after every step: a dataset whose key listing may still be incomplete
// against the plain model of its records in order (their ids), as far as the dataset knows them. Header only.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/DB.h"

namespace orvtest {

inline int CurrentId(host::TDataSet& D) {
    return static_cast<int>(D.FieldByName("id")->GetAsInteger());
}

inline void ExpectMatches(host::TDataSet& D, const std::vector<int>& Model, const std::string& Step) {
    SCOPED_TRACE(Step);
    D.CheckConsistency();
    if (D.GetRecordCountKnown()) {
        ASSERT_EQ(D.GetRecordCount(), static_cast<int>(Model.size()));
    } else {
        ASSERT_GE(D.GetRecordCount(), D.GetRecNo());
    }
    if (Model.empty()) return;
    const int RecNo = D.GetRecNo();
    ASSERT_GE(RecNo, 1);
    ASSERT_LE(RecNo, static_cast<int>(Model.size()));
    ASSERT_EQ(CurrentId(D), Model[static_cast<size_t>(RecNo - 1)]) << "record " << RecNo;
    EXPECT_EQ(D.GetBookmarkIndex(D.GetBookmark()), RecNo - 1);
}

} // namespace orvtest

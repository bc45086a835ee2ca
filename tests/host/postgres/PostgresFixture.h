// A fresh schema on the throw-away cluster that run_with_cluster.sh started (it sets PGHOST and the other libpq
// variables). Every test gets the schema "orvtest" empty and first on the search path, over the connection Db
// and over every connection made with Connection(); the sample table "customers" (1,000 rows) stays in
// "public". Header only: the dataset and the grid test programs each build it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/db/PostgreSQL.h"

namespace orvtest {

struct PostgresTest : ::testing::Test {
    host::TPostgresDatabase Db;

    // A libpq connection string that reaches the cluster with the test schema first on the search path.
    static std::string Connection() { return "options='-c search_path=orvtest,public'"; }

    void SetUp() override {
        if (!std::getenv("PGHOST")) GTEST_SKIP() << "needs a cluster: run through tests/host/postgres/run_with_cluster.sh";
        Db.SetConnectionString(Connection());
        Db.Open();
        Db.ExecSQL("DROP SCHEMA IF EXISTS orvtest CASCADE; CREATE SCHEMA orvtest");
    }
    host::Variant Scalar(const std::string& SQL, const std::vector<host::Variant>& Params = {}) {
        return Db.QueryValue(SQL, Params);
    }
};

} // namespace orvtest

#pragma once
// The schema both databases share, with its migrations.
#include <string>

#include "ZuServerSql.h"

// The version this server writes.
int ZuServerSchemaVersion();
// Brings the database up to `target` (ZuServerSchemaVersion() when 0; tests name an older
// one to make the database of an older server); false (logged) on failure or when the
// database is newer than this server.
bool ZuServerSchemaMigrate(ZuServerSqlConnection& c, const std::string& dialect, int target = 0);

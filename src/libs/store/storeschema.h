#pragma once

// The store's schema: portable schema text and the numbered migrations.

#include "storecontext.h"

// Portable schema text: "{DECIMAL(p,s)}" stands for NUMERIC(p,s) on
// PostgreSQL and TEXT (the exact decimal text) on SQLite; everything else is
// SQL both run. Dates are VARCHAR(10) 'yyyy-MM-dd' on both.
QString portableSql(const QString &sql, bool postgres);

// Applies the migrations above the recorded version, each in a transaction.
bool migrateSchema(StoreContext &ctx, QString *error);
// The highest version in schema_version; 0 when the table is missing or empty.
int currentSchemaVersion(const StoreContext &ctx, QString *error);

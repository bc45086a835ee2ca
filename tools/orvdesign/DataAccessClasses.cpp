// The database layer's components as a form file names them: a connection by file name, a table or a query on it,
// and the data source a grid links to. The run-time library registers its own classes; these are the ones a form
// made in the designer needs besides. Datasets are stored closed: whoever loads the form opens them.
#include "host/DB.h"
#include "host/classes/TypInfo.h"
#include "host/db/SQLite.h"

namespace host {

HOST_PUBLISHED(TDataSource, TComponent, P) {
    P.Component("DataSet", &TDataSource::GetDataSet, &TDataSource::SetDataSet);
}
HOST_PUBLISHED(TSQLiteDatabase, TComponent, P) {
    P.String("FileName", &TSQLiteDatabase::GetFileName, &TSQLiteDatabase::SetFileName);
    P.Bool("ReadOnly", &TSQLiteDatabase::GetReadOnly, &TSQLiteDatabase::SetReadOnly).Default(false);
}
HOST_PUBLISHED(TSQLiteDataSet, TComponent, P) {
    P.Component("Database", &TSQLiteDataSet::GetDatabase, &TSQLiteDataSet::SetDatabase);
}
HOST_PUBLISHED(TSQLiteTable, TSQLiteDataSet, P) {
    P.String("TableName", &TSQLiteTable::GetTableName, &TSQLiteTable::SetTableName);
}
HOST_PUBLISHED(TSQLiteQuery, TSQLiteDataSet, P) {
    P.String("SQL", &TSQLiteQuery::GetSQLText, &TSQLiteQuery::SetSQLText);
}

} // namespace host

// The database layer's components as form files name them: a data source, the in-memory dataset, a SQLite
// connection by file name and a table or a query on it. Any program linking the layer can read a form made in
// the designer. Datasets are stored closed: whoever loads the form opens them.
#include "host/DB.h"
#include "host/classes/TypInfo.h"
#include "host/db/MemDataSet.h"
#include "host/db/SQLite.h"

namespace host {

HOST_PUBLISHED(TDataSource, TComponent, P) {
    P.Component("DataSet", &TDataSource::GetDataSet, &TDataSource::SetDataSet);
}
HOST_REGISTER_CLASS(TDataSet, TComponent)
HOST_REGISTER_CLASS(TMemDataSet, TDataSet)
HOST_PUBLISHED(TSQLiteDatabase, TComponent, P) {
    P.String("FileName", &TSQLiteDatabase::GetFileName, &TSQLiteDatabase::SetFileName);
    P.Bool("ReadOnly", &TSQLiteDatabase::GetReadOnly, &TSQLiteDatabase::SetReadOnly).Default(false);
}
HOST_PUBLISHED(TSQLiteDataSet, TDataSet, P) {
    P.Component("Database", &TSQLiteDataSet::GetDatabase, &TSQLiteDataSet::SetDatabase);
}
HOST_PUBLISHED(TSQLiteTable, TSQLiteDataSet, P) {
    P.String("TableName", &TSQLiteTable::GetTableName, &TSQLiteTable::SetTableName);
}
HOST_PUBLISHED(TSQLiteQuery, TSQLiteDataSet, P) {
    P.String("SQL", &TSQLiteQuery::GetSQLText, &TSQLiteQuery::SetSQLText);
}

} // namespace host

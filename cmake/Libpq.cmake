# libpq, PostgreSQL's client library: connection strings read by its own parser.
find_package(PostgreSQL REQUIRED)

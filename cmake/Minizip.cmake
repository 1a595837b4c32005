# minizip (zlib's contrib), to read back the .xlsx archives the sheet writes; Debian ships
# it with a pkg-config file only.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)

#!/usr/bin/env bash
# Makes the sample map beside this script: parcels.gpkg (one polygon layer) and network.gpkg
# (wells, sensors and pipes, which the map shows as a group named "network").
#
# The features are written here as CSV text with WKT shapes and loaded with ogr2ogr, so the
# sample can be read and changed in one place. Running it again gives the same files byte for
# byte: GeoPackage's change stamps are pinned through OGR_CURRENT_DATE.
#
# Everything lies in a few hectares of farmland around 9.10°E 45.40°N: a row of parcels either
# side of a country road, the wells and sensors on them, and the water pipes under the road.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export OGR_CURRENT_DATE=2024-01-01T00:00:00Z
# Empty CSV cells are nulls, whatever the column's type; the WKT column is the shape only.
csv_options=(-oo EMPTY_STRING_AS_NULL=YES -oo KEEP_GEOM_COLUMNS=NO -lco GEOMETRY_NAME=geom)

# ---- parcels.gpkg -------------------------------------------------------------------------
# code: text, so leading zeros stay; name: Italian with accents, Cyrillic, CJK, and an
# ampersand and guillemets for the writers' escaping; area_ha and surveyed have nulls.
# 007 and 0815 have courtyards and greenhouses as holes, 012 is cut in two by a ditch, 100 is a
# farm with a pond (a hole) and a detached meadow; 099 has not been surveyed and has no shape.
cat >"$work/parcels.csv" <<'EOF'
code,name,area_ha,surveyed,wkt
"001","Prato Grande",0.87,2019-04-12,"POLYGON ((9.1000 45.4000,9.1011 45.4000,9.1011 45.4009,9.1004 45.40093,9.1000 45.4009,9.1000 45.4000))"
"007","Cascina Caldè",1.12,2021-11-03,"POLYGON ((9.1012 45.4000,9.1028 45.4000,9.1028 45.4009,9.1012 45.4009,9.1012 45.4000),(9.1017 45.4003,9.1017 45.4006,9.1022 45.4006,9.1022 45.4003,9.1017 45.4003))"
"012","Участок у канала",,,"MULTIPOLYGON (((9.1029 45.4000,9.1038 45.4000,9.1038 45.4009,9.1029 45.4009,9.1029 45.4000)),((9.1040 45.4000,9.1048 45.4000,9.1048 45.4009,9.1040 45.4009,9.1040 45.4000)))"
"040","北区农田",,2018-06-30,"POLYGON ((9.1000 45.4012,9.1011 45.4012,9.1009 45.4021,9.1000 45.4020,9.1000 45.4012))"
"0815","Orti & Giardini «Est»",1.03,2023-02-28,"POLYGON ((9.1013 45.4012,9.1030 45.4012,9.1030 45.4020,9.1013 45.4020,9.1013 45.4012),(9.1016 45.4014,9.1016 45.4017,9.1019 45.4017,9.1019 45.4014,9.1016 45.4014),(9.1023 45.4014,9.1023 45.4016,9.1027 45.4016,9.1027 45.4014,9.1023 45.4014))"
"099","Lotto da rilevare",,,
"100","Podere Müller",1.39,,"MULTIPOLYGON (((9.1032 45.4012,9.1048 45.4012,9.1048 45.4022,9.1032 45.4022,9.1032 45.4012),(9.1038 45.4015,9.1038 45.4018,9.1042 45.4018,9.1042 45.4015,9.1038 45.4015)),((9.1050 45.4014,9.1054 45.4014,9.1054 45.4017,9.1050 45.4017,9.1050 45.4014)))"
EOF
printf '"String","String","Real","Date","WKT"\n' >"$work/parcels.csvt"

# ---- network.gpkg -------------------------------------------------------------------------
# wells: points; one in the courtyard of 007, one dug long before the others.
cat >"$work/wells.csv" <<'EOF'
name,depth,drilled,wkt
"Pozzo Nord",42.5,1987-05-20,"POINT (9.1005 45.4016)"
"Pozzo della Cascina",18.25,,"POINT (9.10195 45.40045)"
"Pozzo Nº 3",,2004-09-01,"POINT (9.1044 45.4005)"
"Fontanile Est",6.8,1952-03-15,"POINT (9.1049 45.4011)"
EOF
printf '"String","Real","Date","WKT"\n' >"$work/wells.csvt"

# sensors: multipoints, a station of several instruments being one feature.
cat >"$work/sensors.csv" <<'EOF'
name,kind,installed,wkt
"Piezometri lotto 007","piezometer",2022-04-01,"MULTIPOINT ((9.1013 45.4001),(9.1027 45.4001),(9.1027 45.4008))"
"Portata canale","flow",,"MULTIPOINT ((9.1039 45.4001),(9.1039 45.4008))"
"Stazione meteo",,2020-10-15,"MULTIPOINT ((9.1021 45.4018))"
EOF
printf '"String","String","Date","WKT"\n' >"$work/sensors.csvt"

# pipes: UTM 32N (EPSG:32632) with Z the pipe's invert level in metres above sea level and M
# the chainage in metres from the start of each pipe; the branch and the spur leave the main
# at its second and third vertices.
cat >"$work/pipes.csv" <<'EOF'
name,material,diameter_mm,laid,wkt
"Dorsale via dei Campi","ghisa",300,1978-06-01,"LINESTRING ZM (507795.05 5027502.81 113.4 0,507920.28 5027502.97 113.1 125.23,508061.14 5027514.26 112.8 266.54,508201.98 5027536.66 112.5 409.15)"
"Derivazione Sud","PEAD",160,,"LINESTRING ZM (508061.14 5027514.26 112.8 0,508069.06 5027436.50 112.6 78.16,508084.83 5027347.64 112.3 168.41)"
"Allaccio Nord",,,2015-07-20,"LINESTRING ZM (507920.28 5027502.97 113.1 0,507904.51 5027591.82 113.6 90.24)"
EOF
printf '"String","String","Integer","Date","WKT"\n' >"$work/pipes.csvt"

rm -f "$here/parcels.gpkg" "$here/network.gpkg"

ogr2ogr -f GPKG "$here/parcels.gpkg" "$work/parcels.csv" "${csv_options[@]}" \
    -nln parcels -nlt MULTIPOLYGON -a_srs EPSG:4326

ogr2ogr -f GPKG "$here/network.gpkg" "$work/wells.csv" "${csv_options[@]}" \
    -nln wells -nlt POINT -a_srs EPSG:4326
ogr2ogr -update "$here/network.gpkg" "$work/sensors.csv" "${csv_options[@]}" \
    -nln sensors -nlt MULTIPOINT -a_srs EPSG:4326
ogr2ogr -update "$here/network.gpkg" "$work/pipes.csv" "${csv_options[@]}" \
    -nln pipes -nlt LINESTRINGZM -a_srs EPSG:32632

echo "Wrote $here/parcels.gpkg and $here/network.gpkg"

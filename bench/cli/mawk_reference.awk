# The reference for bench/cli/pipeline.sh: every line of an item database
# file as one JSON object with the keys "veltrik-cli generate" prints,
# filled from the line's fields (escaped as JSON strings), in one array.
function esc(s) {
  gsub(/\\/, "\\\\", s); gsub(/"/, "\\\"", s); gsub(/\r/, "\\r", s); gsub(/\t/, "\\t", s)
  return "\"" s "\""
}
BEGIN { FS = ","; printf "[" }
{
  line = esc($0)
  if ($0 ~ /^\/\/|^[ \t\r]*$/) {
    printf "%s{\"Error\":null,\"ItemLine\":%s,\"Line\":%s}", (NR > 1 ? ",\n" : "\n"), line, line
    next
  }
  id = esc($1); name = esc($2); shown = esc($3)
  printf "%s{\"Error\":null,\"IdNum2ItemDescTable\":%s,\"IdNum2ItemDisplayNameTable\":%s,", (NR > 1 ? ",\n" : "\n"), esc($1 "#" $3 "#"), esc($1 "#" $3 "#")
  printf "\"IdNum2ItemResNameTable\":%s,\"ItemLine\":%s,\"ItemSlotCountTable\":%s,", esc($1 "#" $2 "#"), line, esc($1 "#" $10 "#")
  printf "\"Num2ItemDescTable\":%s,\"Num2ItemDisplayNameTable\":%s,\"Num2ItemResNameTable\":%s,", esc($1 "#" $3 "#"), esc($1 "#" $3 "#"), esc($1 "#" $2 "#")
  printf "\"SqlStatement\":%s,", esc("REPLACE INTO `item_db2` VALUES (" $1 ",'" $2 "','" $3 "'," $4 "," $5 "," $6 "," $7 "," $8 "," $9 "," $10 "," $11 "," $12 "," $13 "," $14 "," $15 "," $16 "," $17 "," $18 "," $19 ",'" $20 "','" $21 "','" $22 "');")
  printf "\"State\":{\"ClassText\":%s,\"GenderCode\":%s,\"JobMask\":%d,\"JobMaskHex\":%s,\"LocationMask\":%d,", esc($5), esc($14), $12, esc($12), $15
  printf "\"PositionText\":%s,\"RefineCode\":%s,\"SlotsCode\":%s,\"TypeCode\":%s,\"WeaponLevelCode\":%s}}", esc($15), esc($17), esc($10), esc($4), esc($18)
}
END { printf (NR > 0 ? "\n]\n" : "]\n") }

// Rebuilding the GB-order index from the loaded tables rather than from
// table/gbsort.gdx.
#pragma once

// Walks the GB2312 hanzi codes B0A1..F7FE in code order and gives each code
// found in gbDatabase the next entry of gbSortTable: the code, its last row
// in gbDatabase, and its last row in gbCedictTable (0 where none). Codes not
// in the database take no entry; entries after the last one filled keep
// what they held. Returns the number of entries filled. Refreshes the
// lookup maps, which follow gbSortTable.
int rebuildGbSortTable();

#pragma once
// The viewer library's result codes (ZelILError): 0 is success; each family
// of functions has its own range.  The Gen functions answer 0 and small
// negative numbers instead (zelcmn/gen.h).

// Configuration file, menu lists and registry settings.
inline constexpr int ZEL_MENU_NO_MEMORY = 1;        // a list, entry or text could not be allocated
inline constexpr int ZEL_MENU_NO_LIST = 2;          // no list given
inline constexpr int ZEL_MENU_EMPTY = 3;            // the list has no entries
inline constexpr int ZEL_MENU_NO_SUCH_ENTRY = 4;    // no entry at that position, key or identifier
inline constexpr int ZEL_CFG_NO_ENTRIES = 5;        // a section is absent or gives no usable entry
inline constexpr int ZEL_CFG_NO_MANUFACTURER = 6;   // [Registry] "Manufacturer" absent or empty
inline constexpr int ZEL_CFG_NO_GROUP = 7;          // [Registry] "Group" absent or empty
inline constexpr int ZEL_CFG_NO_NAME = 8;           // [Registry] "Name" absent or empty
// 9 to 13 and 15 to 19: a [Dll] key present with an empty value (zelcmn/settings.h).
inline constexpr int ZEL_REG_NO_KEY = 14;           // the settings key can be neither opened nor created
inline constexpr int ZEL_CFG_NO_FONT = 20;          // a [DefaultFont] font cannot be made
inline constexpr int ZEL_CFG_NOT_OPENED = 21;       // the file cannot be opened for the text reader
inline constexpr int ZEL_CFG_NOT_FOUND = 22;        // a section or key is not in the text

// Bitmap handles and stamp files.
inline constexpr int ZEL_BMP_NO_MEMORY = 101;       // the record, a header or a pixel block
inline constexpr int ZEL_BMP_NO_HANDLE = 102;       // no handle, or no header for a handle made from one
inline constexpr int ZEL_BMP_NO_HEADER = 103;       // the handle has no header block
inline constexpr int ZEL_BMP_NOT_MAPPED = 104;      // the pixels are not present (a file-backed handle not mapped)
inline constexpr int ZEL_BMP_FILE = 105;            // a stamp file cannot be opened or created
inline constexpr int ZEL_BMP_TEMP_FILE = 106;       // the temporary file, its mapping or its view cannot be made
inline constexpr int ZEL_BMP_BAD_FILE = 107;        // the file is no sound stamp file, or could not be read in full
inline constexpr int ZEL_BMP_WRITE_FAILED = 108;    // the stamp file could not be written in full (none is left)
inline constexpr int ZEL_BMP_BAD_FORMAT = 109;      // a size, depth or coding a handle cannot hold

// The image correction bridge (1402 and 1411 are not used).
inline constexpr int ZEL_ILIB_NO_MEMORY = 1401;         // a table, an error buffer, work blocks, thumbnail bits
inline constexpr int ZEL_ILIB_NOT_LOADED = 1403;        // the library cannot be loaded (or is not bound)
inline constexpr int ZEL_ILIB_NO_ENTRY = 1404;          // one of its entries is missing
inline constexpr int ZEL_ILIB_NO_PALETTE = 1405;        // no standard palette for the image type
inline constexpr int ZEL_ILIB_THUMB_SIZE = 1406;        // the thumbnail size function failed
inline constexpr int ZEL_ILIB_THUMB = 1407;             // making the thumbnail failed
inline constexpr int ZEL_ILIB_TO_BW = 1408;             // black and white by threshold
inline constexpr int ZEL_ILIB_TO_BW_DITHER = 1409;      // black and white by ordered dither
inline constexpr int ZEL_ILIB_NO_ERROR_BUFFER = 1410;   // the destination type has no error diffusion
inline constexpr int ZEL_ILIB_TO_BW_DIFFUSION = 1412;   // black and white by error diffusion
inline constexpr int ZEL_ILIB_TO_GRAY16 = 1413;
inline constexpr int ZEL_ILIB_TO_GRAY256 = 1414;        // all three forms
inline constexpr int ZEL_ILIB_TO_RGB8 = 1415;           // eight colours by threshold
inline constexpr int ZEL_ILIB_TO_RGB8_DITHER = 1416;
inline constexpr int ZEL_ILIB_TO_RGB8_DIFFUSION = 1417;
inline constexpr int ZEL_ILIB_TO_RGB16 = 1418;
inline constexpr int ZEL_ILIB_TO_RGB256 = 1419;         // both forms
inline constexpr int ZEL_ILIB_TO_RGB16M = 1420;
inline constexpr int ZEL_ILIB_RESAMPLE = 1421;          // resampling, the display images
inline constexpr int ZEL_ILIB_TONE_TABLE = 1422;
inline constexpr int ZEL_ILIB_TONE = 1423;
inline constexpr int ZEL_ILIB_COLOUR_MATRIX = 1424;
inline constexpr int ZEL_ILIB_COLOUR = 1425;
inline constexpr int ZEL_ILIB_MTF = 1426;
inline constexpr int ZEL_ILIB_MEDIAN = 1427;
inline constexpr int ZEL_ILIB_QUARTER_TURN = 1428;
inline constexpr int ZEL_ILIB_SKEW_SIZE = 1429;
inline constexpr int ZEL_ILIB_SKEW = 1430;
inline constexpr int ZEL_ILIB_ROTATE = 1431;
inline constexpr int ZEL_ILIB_COPY_AREA = 1432;         // rectangle copies, page-block resampling
inline constexpr int ZEL_ILIB_NOT_MAPPED = 1433;        // a page block has no view and none can be made

// Annotation parts (draw, stamp, text).
inline constexpr int ZEL_ANT_DRAW_NO_MEMORY = 301;
inline constexpr int ZEL_ANT_NO_DRAW = 302;
inline constexpr int ZEL_ANT_STAMP_NO_MEMORY = 401;
inline constexpr int ZEL_ANT_NO_STAMP = 402;
inline constexpr int ZEL_ANT_STAMP_FILE = 403;     // no stamp file could be made or filled
inline constexpr int ZEL_ANT_TEXT_NO_MEMORY = 501;  // the part, its text or its font
inline constexpr int ZEL_ANT_NO_TEXT = 502;

// Annotation items.
inline constexpr int ZEL_ITEM_NO_MEMORY = 601;
inline constexpr int ZEL_ITEM_NONE = 602;  // no item, or a kind that cannot be created
inline constexpr int ZEL_ITEM_NO_DRAW = 603;
inline constexpr int ZEL_ITEM_NO_TEXT = 604;
inline constexpr int ZEL_ITEM_NO_STAMP = 605;
inline constexpr int ZEL_ITEM_NO_TEMP_NAME = 606;
inline constexpr int ZEL_ITEM_NO_ACTIVE = 607;
inline constexpr int ZEL_ITEM_NO_BITMAP = 608;

// Annotation item lists and annotation information.
inline constexpr int ZEL_LIST_NO_MEMORY = 701;
inline constexpr int ZEL_LIST_NONE = 702;
inline constexpr int ZEL_LIST_EMPTY = 703;
inline constexpr int ZEL_LIST_NO_POSITION = 704;
inline constexpr int ZEL_INFO_NO_MEMORY = 801;
inline constexpr int ZEL_INFO_NONE = 802;  // no record given, or the item has none
inline constexpr int ZEL_INFO_NO_MATCH = 803;

// Bookmarks.
inline constexpr int ZEL_BK_ITEM_NO_MEMORY = 901;  // an item or a snapshot
inline constexpr int ZEL_BK_NO_ITEM = 902;
inline constexpr int ZEL_BK_LIST_NO_MEMORY = 903;  // a list or a node
inline constexpr int ZEL_BK_NO_LIST = 904;
inline constexpr int ZEL_BK_LIST_EMPTY = 905;
inline constexpr int ZEL_BK_NO_POSITION = 906;
inline constexpr int ZEL_BK_INFO_NO_MEMORY = 907;
inline constexpr int ZEL_BK_NO_INFO = 908;
inline constexpr int ZEL_BK_PAGE_NO_MEMORY = 909;
inline constexpr int ZEL_BK_NO_PAGE_INFO = 910;
inline constexpr int ZEL_BK_NO_HIT = 911;

// Index lists and undo records.
inline constexpr int ZEL_UNDO_NO_MEMORY = 201;
inline constexpr int ZEL_UNDO_NONE = 202;       // no record, or no list given to ZelILUndoList
inline constexpr int ZEL_UNDO_BAD_KIND = 203;   // a kind and operation outside the undo table
inline constexpr int ZEL_IDX_ENTRY_NO_MEMORY = 204;
inline constexpr int ZEL_IDX_NO_ENTRY = 205;    // a node's entry is missing
inline constexpr int ZEL_IDX_NO_MEMORY = 206;   // a header or a node
inline constexpr int ZEL_IDX_NONE = 207;
inline constexpr int ZEL_IDX_EMPTY = 208;
inline constexpr int ZEL_IDX_NO_POSITION = 209;

// Page-image objects and page lists.
inline constexpr int ZEL_PAGE_NO_MEMORY = 1001;
inline constexpr int ZEL_PAGE_NONE = 1002;
inline constexpr int ZEL_PAGE_FILE_COPY = 1004;   // no unique name, or a page file not copied or moved
inline constexpr int ZEL_PAGE_FILE_PLACE = 1006;  // a new page file not put in place or not reopened
inline constexpr int ZEL_PAGE_FILE_OPEN = 1007;   // a page file cannot be opened for mapping
inline constexpr int ZEL_PAGE_BAD_REFERENCE = 1005;  // a page's file-command text names no page file of its own
inline constexpr int ZEL_PAGE_SAME_TYPE = 1005;      // a conversion the page does not need (it has the type)
inline constexpr int ZEL_PLIST_NO_MEMORY = 1101;
inline constexpr int ZEL_PLIST_NONE = 1102;
inline constexpr int ZEL_PLIST_EMPTY = 1103;
inline constexpr int ZEL_PLIST_NO_POSITION = 1104;

// Image handles and documents.
inline constexpr int ZEL_IMG_NO_MEMORY = 1201;
inline constexpr int ZEL_IMG_NONE = 1202;
// Bookmark location texts: no path field (or no such step), no page-number
// field, no title field, no fourth field (never returned).
inline constexpr int ZEL_BK_LOC_NO_PATH = 1203;
inline constexpr int ZEL_BK_LOC_NO_PAGE = 1204;
inline constexpr int ZEL_BK_LOC_NO_TITLE = 1205;
inline constexpr int ZEL_BK_LOC_NO_NUMBER = 1206;
inline constexpr int ZEL_DOC_NO_INFO = 1301;        // no file information, or a chosen file without pages
inline constexpr int ZEL_DOC_NO_TEMP_FOLDER = 1302;
inline constexpr int ZEL_DOC_NO_HANDLE_MEMORY = 1303;  // a bookmark handle or a plug-in's image information
inline constexpr int ZEL_DOC_CANCELLED = 1311;
inline constexpr int ZEL_DOC_WRITE_FAILED = 1313;  // opening an entry for writing, writing it, or putting the file in place
inline constexpr int ZEL_DOC_PRINT_REFUSED = 1314;   // the print routine refused a page
inline constexpr int ZEL_DOC_PRINT_SETUP = 1315;     // the printer set-up dialog failed or was cancelled
inline constexpr int ZEL_DOC_PRINT_ABORT = 1316;     // aborting the print job failed
inline constexpr int ZEL_DOC_STAMP_SKIPPED = 1317;   // a stamp file of the folder did not load
inline constexpr int ZEL_DOC_PLUGIN_FAILED = 1318;   // the plug-in failed, or taking its pages back did
inline constexpr int ZEL_DOC_PLUGIN_BAR = 1319;      // the plug-in bar was not made
inline constexpr int ZEL_DOC_PLUGIN_RESIZE = 1320;
inline constexpr int ZEL_DOC_PLUGIN_NAME = 1321;
inline constexpr int ZEL_DOC_PLUGIN_SETUP = 1322;
inline constexpr int ZEL_DOC_PLUGIN_PAGES = 1323;    // a page of the list not prepared for the plug-in
inline constexpr int ZEL_DOC_BK_FIRST = 1324;        // the first of its list cannot go one level down
inline constexpr int ZEL_DOC_BK_TOP = 1325;          // a top-level bookmark cannot go one level up
inline constexpr int ZEL_DOC_NO_BK_HANDLE = 1326;
inline constexpr int ZEL_DOC_VPF_NO_PAGES = 1327;    // also: the document not opened again after a save
inline constexpr int ZEL_DOC_VPF_NO_REFERENCE = 1328;  // a page's command text not handed to the document
inline constexpr int ZEL_DOC_VPF_NOT_UPDATED = 1329;
inline constexpr int ZEL_DOC_VPF_NOT_UPDATED_ANNOTATIONS = 1331;  // the working copy not put back
inline constexpr int ZEL_DOC_HANDED_ON = 1332;      // given to the viewer window or the page-list dialog
inline constexpr int ZEL_DOC_SCAN_NOT_STARTED = 1334;  // the scanning program cannot be started
inline constexpr int ZEL_DOC_MVPF_NOT_OPENED = 1335;
inline constexpr int ZEL_DOC_MVPF_NO_COUNT = 1336;
inline constexpr int ZEL_DOC_NO_DIB = 1337;          // a page to be made from no DIB
inline constexpr int ZEL_DOC_SCAN_ENDED = 1338;      // the scanning program was ended by a signal (a crash,
                                                     // a kill) before it left a whole document

// The common sub-routine library bridge.
inline constexpr int ZEL_CMNSUB_NO_MEMORY = 1501;
inline constexpr int ZEL_CMNSUB_NOT_LOADED = 1502;  // not loaded (or not bound)
inline constexpr int ZEL_CMNSUB_NO_ENTRY = 1503;
inline constexpr int ZEL_CMNSUB_REFUSED = 1504;     // its start refused the configuration
inline constexpr int ZEL_CMNSUB_DRAW_FAILED = 1505;

// The image file library bridge and page memory blocks.
inline constexpr int ZEL_FLIB_NO_MEMORY = 1601;
inline constexpr int ZEL_FLIB_NO_INFO = 1602;
inline constexpr int ZEL_FLIB_NOT_LOADED = 1603;
inline constexpr int ZEL_FLIB_NO_ENTRY = 1604;
inline constexpr int ZEL_FLIB_INIT_FAILED = 1605;
inline constexpr int ZEL_FLIB_READ_FAILED = 1606;
inline constexpr int ZEL_FLIB_WRITE_FAILED = 1607;
inline constexpr int ZEL_FLIB_NOT_BOUND = 1608;   // the file library is not bound
inline constexpr int ZEL_FLIB_NO_THUMB = 1609;
inline constexpr int ZEL_FLIB_NO_PARTS = 1610;  // a bundle asked for without image, thumbnail or annotation
inline constexpr int ZEL_FLIB_NOT_OPENED = 1611;  // opening for writing failed
inline constexpr int ZEL_FLIB_BAD_PAGE = 1612;    // a page's size, depth or resolution that no block can hold
inline constexpr int ZEL_FLIB_NO_ANNOTATION = 1613;
inline constexpr int ZEL_FLIB_NO_AREA = 1612;  // no annotation area, or a damaged one, given to the import
inline constexpr int ZEL_FLIB_NO_DATA = 1614;     // a block with no data that cannot be mapped

// The outside document-access library.
inline constexpr int ZEL_FLEACS_NO_MEMORY = 1701;
inline constexpr int ZEL_FLEACS_NOT_LOADED = 1702;
inline constexpr int ZEL_FLEACS_NO_ENTRY = 1703;
inline constexpr int ZEL_FLEACS_NOT_BOUND = 1704;
inline constexpr int ZEL_FLEACS_OPEN_REFUSED = 1705;
inline constexpr int ZEL_FLEACS_CLOSE_REFUSED = 1706;

// The outside resolution library.
inline constexpr int ZEL_TNLIB_NO_MEMORY = 1801;   // the entry table, or a conversion's buffers
inline constexpr int ZEL_TNLIB_NOT_LOADED = 1802;  // the library cannot be loaded
inline constexpr int ZEL_TNLIB_NO_ENTRY = 1803;    // a required entry is missing
inline constexpr int ZEL_TNLIB_NOT_BOUND = 1804;   // a conversion while no library is bound
inline constexpr int ZEL_TNLIB_NOT_BW = 1805;      // the source is not black and white
inline constexpr int ZEL_TNLIB_FAILED = 1806;      // the library refused (also: a factor or size it is not given)

// The colour translation library.
inline constexpr int ZEL_CMM_NO_MEMORY = 2101;
inline constexpr int ZEL_CMM_NOT_LOADED = 2102;       // the library cannot be loaded
inline constexpr int ZEL_CMM_NO_ENTRY = 2103;         // a required entry is missing
inline constexpr int ZEL_CMM_NOT_BOUND = 2104;        // no library is loaded
inline constexpr int ZEL_CMM_NO_ENGINE = 2105;        // the engine was refused
inline constexpr int ZEL_CMM_NO_TRANSFORM = 2106;
inline constexpr int ZEL_CMM_NO_INPUT_TYPE = 2107;
inline constexpr int ZEL_CMM_NO_OUTPUT_TYPE = 2108;
inline constexpr int ZEL_CMM_NO_INPUT_FORMAT = 2109;
inline constexpr int ZEL_CMM_NO_OUTPUT_FORMAT = 2110;
inline constexpr int ZEL_CMM_NO_PIXEL_SIZE = 2111;
inline constexpr int ZEL_CMM_TRANSFER_FAILED = 2112;  // also: a bitmap whose size no block holds
inline constexpr int ZEL_CMM_NO_PROFILE = 2113;       // neither a source nor a destination profile

// Active parts.
inline constexpr int ZEL_ACTIVE_NO_MEMORY = 2201;
inline constexpr int ZEL_ACTIVE_NONE = 2202;
inline constexpr int ZEL_ACTIVE_NO_TARGET = 2203;  // the target file does not exist
inline constexpr int ZEL_ACTIVE_NO_COPY = 2204;    // the temporary copy cannot be made
inline constexpr int ZEL_ACTIVE_NOT_OPENED = 2205;  // the shell cannot (or may not) open the copy
inline constexpr int ZEL_ACTIVE_FILE = 2206;        // a linked file cannot be created or read

# The fuzz targets and the libraries each links. Whoever includes this file
# defines tavrel_fuzz_target(name libraries...) first.
tavrel_fuzz_target(fuzz_lines tavrel_data)
tavrel_fuzz_target(fuzz_dbline tavrel_data)
tavrel_fuzz_target(fuzz_sortindex tavrel_data)
tavrel_fuzz_target(fuzz_choose tavrel_data)
tavrel_fuzz_target(fuzz_strokes tavrel_data)
tavrel_fuzz_target(fuzz_cedict tavrel_testsupport)
tavrel_fuzz_target(fuzz_commandline tavrel_testsupport)
tavrel_fuzz_target(fuzz_frequency tavrel_data)
tavrel_fuzz_target(fuzz_words tavrel_search)
tavrel_fuzz_target(fuzz_wordsearch tavrel_testsupport)
tavrel_fuzz_target(fuzz_radicals tavrel_search)

# Builds one language's catalogue of the code's texts, run as
#   cmake -DLUPDATE=... -DLRELEASE=... -DSOURCE_DIR=... -DTS=... -DQM=... -DWORK=... -P translations.cmake
# and fails when the .ts file lacks a text the code marks (tr(), translate(),
# QT_TRANSLATE_NOOP, and the core's KVO_TR / KVO_TR_NOOP) or holds one that
# is not translated yet: a window half in one language is a broken build.
foreach(var LUPDATE LRELEASE SOURCE_DIR TS QM WORK)
  if(NOT ${var})
    message(FATAL_ERROR "translations.cmake needs -D${var}=")
  endif()
endforeach()
get_filename_component(name ${TS} NAME)
file(RELATIVE_PATH ts_rel ${SOURCE_DIR} ${TS})
set(update_hint "run: lupdate -no-obsolete -locations none -tr-function-alias QT_TRANSLATE_NOOP+=KVO_TR,QT_TRANSLATE_NOOP+=KVO_TR_NOOP -extensions cpp,h src -ts ${ts_rel}, then translate the new entries")

# lupdate into a copy: what it adds are the texts the file lacks.
file(MAKE_DIRECTORY ${WORK})
set(scan ${WORK}/${name})
file(COPY_FILE ${TS} ${scan})
execute_process(
  COMMAND ${LUPDATE} -no-obsolete -locations none
          -tr-function-alias QT_TRANSLATE_NOOP+=KVO_TR,QT_TRANSLATE_NOOP+=KVO_TR_NOOP
          -extensions cpp,h ${SOURCE_DIR}/src -ts ${scan}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "Found [0-9]+ source text\\(s\\) \\(([0-9]+) new")
  message(FATAL_ERROR "lupdate failed on ${ts_rel}:\n${out}")
endif()
set(new_count ${CMAKE_MATCH_1})
if(new_count GREATER 0)
  file(READ ${scan} text)
  string(REGEX MATCHALL "<name>[^<]*</name>|<source>[^<]*</source>[ \n]*<translation type=\"unfinished\"></translation>" found "${text}")
  set(missing)
  foreach(item IN LISTS found)
    if(item MATCHES "^<name>([^<]*)</name>")
      set(context ${CMAKE_MATCH_1})
    elseif(item MATCHES "^<source>([^<]*)</source>")
      string(APPEND missing "\n  ${context}: ${CMAKE_MATCH_1}")
    endif()
  endforeach()
  message(FATAL_ERROR "${ts_rel} lacks ${new_count} text(s) of the code:${missing}\n${update_hint}")
endif()

execute_process(
  COMMAND ${LRELEASE} ${TS} -qm ${QM}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
set(unfinished 0)
set(ignored 0)
if(out MATCHES "\\(([0-9]+) finished and ([0-9]+) unfinished\\)")
  set(unfinished ${CMAKE_MATCH_2})
endif()
if(out MATCHES "Ignored ([0-9]+) untranslated")
  set(ignored ${CMAKE_MATCH_1})
endif()
if(NOT rc EQUAL 0 OR unfinished GREATER 0 OR ignored GREATER 0 OR NOT EXISTS ${QM})
  file(REMOVE ${QM})
  message(FATAL_ERROR "${ts_rel} has unfinished or untranslated entries (lrelease: ${out})\nTranslate them and remove type=\"unfinished\".")
endif()

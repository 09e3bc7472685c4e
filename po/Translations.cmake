# Extracts the marked texts of every gettext domain with xgettext into <OUTPUT_DIR>/<domain>.pot
# and reports each text that has no German entry in po/<domain>/de.po.
#
#   cmake -DSOURCE_DIR=<tree> -DOUTPUT_DIR=<folder> [-DGETTEXT_DIR=<folder of xgettext>]
#         [-DCHECK=ON] -P Translations.cmake
#
# Marked texts (string literals only):
#   SL_TR("domain", "text"), SL_N("domain", "text")    anywhere: the domain named
#   UnitsTr("text"), UnitsN("text")                    anywhere: "Units"
#   DialogsTr("text"), DialogsN("text")                anywhere: "dialogs"
#   Name("text") in a file that defines a helper
#     QString Name(const char* text) { return SL_TR("domain", text); }
#                                                      in that file: the helper's domain
# The domains are those found so and every folder of po/. With CHECK=ON a missing German
# entry ends the script with an error (the test); otherwise it is only reported (the build).
cmake_minimum_required(VERSION 3.25)

foreach(required SOURCE_DIR OUTPUT_DIR)
  if(NOT ${required})
    message(FATAL_ERROR "Translations.cmake: ${required} is not set")
  endif()
endforeach()
# Relative folders are taken from where the script is started.
file(REAL_PATH ${SOURCE_DIR} SOURCE_DIR BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
get_filename_component(OUTPUT_DIR ${OUTPUT_DIR} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
set(hints)
if(GETTEXT_DIR)
  set(hints HINTS ${GETTEXT_DIR} NO_DEFAULT_PATH)
endif()
foreach(tool xgettext msggrep msgcat msgmerge msgattrib)
  string(TOUPPER ${tool} variable)
  find_program(${variable} ${tool} ${hints} REQUIRED)
endforeach()

file(REMOVE_RECURSE ${OUTPUT_DIR}/parts)
file(MAKE_DIRECTORY ${OUTPUT_DIR}/parts)
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
list(SORT sources)

# Runs xgettext with the keywords over the files; the result may hold no message.
function(extract output files)
  list(TRANSFORM ARGN PREPEND "--keyword=" OUTPUT_VARIABLE keywords)
  string(REPLACE ";" "\n" list "${files}")
  file(WRITE ${output}.files "${list}\n")
  execute_process(
    COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8 --keyword ${keywords} --force-po --no-wrap
            --sort-by-file --package-name=Stowline6Tools -f ${output}.files -o ${output}
    WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE failed ERROR_VARIABLE errors)
  if(failed)
    message(FATAL_ERROR "xgettext failed: ${errors}")
  endif()
  # The sources are UTF-8; saying so keeps the other tools from warning about "CHARSET".
  file(READ ${output} text)
  string(REPLACE "charset=CHARSET" "charset=UTF-8" text "${text}")
  file(WRITE ${output} "${text}")
endfunction()

# Texts whose domain is an argument, told apart by the context xgettext gives them.
set(parts ${OUTPUT_DIR}/parts)
extract(${parts}/context.pot "${sources}" SL_TR:1c,2 SL_N:1c,2)
file(READ ${parts}/context.pot context)
string(REGEX MATCHALL "\nmsgctxt \"[^\"\n]*\"" contexts "${context}")
list(TRANSFORM contexts REPLACE "\nmsgctxt \"([^\"\n]*)\"" "\\1")

# Helpers that bind one domain for the file defining them.
set(helper_domains)
foreach(source ${sources})
  file(READ ${SOURCE_DIR}/${source} text)
  string(REGEX MATCHALL
         "QString[ \t]+[A-Za-z_][A-Za-z0-9_]*\\(const char\\*[ \t]*[A-Za-z_][A-Za-z0-9_]*\\)[ \t\r\n]*{[ \t\r\n]*return[ \t]+SL_TR\\(\"[^\"]+\""
         helpers "${text}")
  foreach(helper ${helpers})
    string(REGEX REPLACE "^QString[ \t]+([A-Za-z0-9_]+)\\(.*SL_TR\\(\"([^\"]+)\"$" "\\1;\\2" found "${helper}")
    list(GET found 0 name)
    list(GET found 1 domain)
    list(APPEND helper_domains ${domain})
    list(APPEND helper_files_${domain}_${name} ${source})
    list(APPEND helper_names_${domain} ${name})
  endforeach()
endforeach()

file(GLOB po_folders LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR}/po ${SOURCE_DIR}/po/*)
set(domains Units dialogs ${contexts} ${helper_domains})
foreach(folder ${po_folders})
  if(IS_DIRECTORY ${SOURCE_DIR}/po/${folder})
    list(APPEND domains ${folder})
  endif()
endforeach()
list(REMOVE_DUPLICATES domains)
list(SORT domains)

set(report "")
set(missing_total 0)
foreach(domain ${domains})
  # The template: every way of marking a text of this domain, merged.
  set(pieces)
  execute_process(COMMAND ${MSGGREP} --msgctxt -E -e "^${domain}$" --no-wrap ${parts}/context.pot
                  OUTPUT_VARIABLE selected RESULT_VARIABLE failed)
  string(REGEX REPLACE "\nmsgctxt \"[^\"\n]*\"" "" selected "${selected}")
  if(selected MATCHES "\nmsgid \"")
    file(WRITE ${parts}/${domain}-context.pot "${selected}")
    list(APPEND pieces ${parts}/${domain}-context.pot)
  endif()
  if(domain STREQUAL "Units")
    extract(${parts}/Units-macros.pot "${sources}" UnitsTr UnitsN)
    list(APPEND pieces ${parts}/Units-macros.pot)
  elseif(domain STREQUAL "dialogs")
    extract(${parts}/dialogs-macros.pot "${sources}" DialogsTr DialogsN)
    list(APPEND pieces ${parts}/dialogs-macros.pot)
  endif()
  set(names ${helper_names_${domain}})
  list(REMOVE_DUPLICATES names)
  foreach(name ${names})
    extract(${parts}/${domain}-${name}.pot "${helper_files_${domain}_${name}}" ${name})
    list(APPEND pieces ${parts}/${domain}-${name}.pot)
  endforeach()
  set(template ${OUTPUT_DIR}/${domain}.pot)
  if(pieces)
    execute_process(COMMAND ${MSGCAT} --use-first --sort-output --no-wrap -o ${template} ${pieces}
                    RESULT_VARIABLE failed ERROR_VARIABLE errors)
    if(failed)
      message(FATAL_ERROR "msgcat failed for ${domain}: ${errors}")
    endif()
  else()
    file(WRITE ${template} "")
  endif()
  file(READ ${template} template_text)
  if(NOT template_text MATCHES "\nmsgid \"")
    continue()
  endif()

  # The German catalogue merged with the template: what stays untranslated is missing.
  # Fuzzy entries count as missing, as msgfmt leaves them out.
  set(catalogue ${SOURCE_DIR}/po/${domain}/de.po)
  set(merged ${parts}/${domain}-de.po)
  if(EXISTS ${catalogue})
    execute_process(COMMAND ${MSGMERGE} --quiet --no-fuzzy-matching --no-wrap -o ${merged} ${catalogue} ${template}
                    RESULT_VARIABLE failed ERROR_VARIABLE errors)
    if(failed)
      message(FATAL_ERROR "msgmerge failed for po/${domain}/de.po: ${errors}")
    endif()
  else()
    file(COPY_FILE ${template} ${merged})
  endif()
  # Their warnings (a "\r" in a text, say) are msgfmt's to give; here they would repeat.
  execute_process(COMMAND ${MSGATTRIB} --clear-fuzzy --empty --no-wrap ${merged} OUTPUT_FILE ${merged}.cleared
                  ERROR_VARIABLE ignored)
  execute_process(COMMAND ${MSGATTRIB} --untranslated --no-obsolete --no-wrap ${merged}.cleared
                  OUTPUT_VARIABLE untranslated ERROR_VARIABLE ignored)
  # Entries are separated by empty lines; the header (msgid "") is none of them. No CMake
  # lists here: texts may hold ";" and brackets.
  set(listing "")
  set(count 0)
  string(APPEND untranslated "\n\n")
  while(NOT untranslated STREQUAL "")
    string(FIND "${untranslated}" "\n\n" end)
    string(SUBSTRING "${untranslated}" 0 ${end} entry)
    math(EXPR end "${end} + 2")
    string(SUBSTRING "${untranslated}" ${end} -1 untranslated)
    if(entry MATCHES "(^|\n)msgid \"\"\nmsgstr" OR NOT entry MATCHES "(^|\n)msgid ")
      continue()
    endif()
    string(REGEX REPLACE "(^|\n)#, [^\n]*" "" entry "${entry}")
    string(STRIP "${entry}" entry)
    string(APPEND listing "\n${entry}\n")
    math(EXPR count "${count} + 1")
  endwhile()
  if(count GREATER 0)
    if(EXISTS ${catalogue})
      set(where "po/${domain}/de.po")
    else()
      set(where "po/${domain}/de.po, which does not exist yet")
    endif()
    string(APPEND report
           "Domain \"${domain}\": ${count} marked text(s) without a German entry; add to ${where}:\n${listing}\n")
    math(EXPR missing_total "${missing_total} + ${count}")
  endif()
endforeach()

string(REPLACE ";" " " domain_text "${domains}")
if(missing_total GREATER 0)
  set(text "Translations: ${missing_total} marked text(s) without a German entry (domains checked: ${domain_text})\n\n${report}")
  # NOTICE prints the entries as they stand, ready to paste; an error would rewrap them.
  message(NOTICE "${text}")
  if(CHECK)
    message(FATAL_ERROR "German entries are missing (listed above)")
  endif()
elseif(CHECK)
  message(STATUS "Translations: every marked text has a German entry (domains checked: ${domain_text})")
endif()

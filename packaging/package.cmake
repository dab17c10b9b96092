# Makes the two release files from the program folder: TovrinKits-<version>.zip (the folder as it
# runs, in a folder "TovrinKits") and TovrinKits-<version>-setup.exe (the installer).
#
# cmake -DPROGRAM_DIR=... -DSTAGE_DIR=... -DZIP=... -DSETUP=... -DVERSION=1.2.3 -DSTRIP=...
#       -DMAKENSIS=... -DSCRIPT=.../TovrinKits.nsi -DPROGRAM_ICON=... -P package.cmake
cmake_minimum_required(VERSION 3.25)

foreach(name PROGRAM_DIR STAGE_DIR ZIP SETUP VERSION STRIP MAKENSIS SCRIPT PROGRAM_ICON)
    if(NOT DEFINED ${name} OR "${${name}}" STREQUAL "")
        message(FATAL_ERROR "package.cmake needs -D${name}=...")
    endif()
endforeach()
if(NOT EXISTS "${PROGRAM_DIR}/TovrinKits.exe")
    message(FATAL_ERROR "no TovrinKits.exe in ${PROGRAM_DIR}")
endif()

# What the program writes into its own folder as it runs is the user's, never the product's: menu
# files ("Untitled.tkm"), the copies kept of unreadable ones and the leftovers of a failed save
# ("Work.tkm.unreadable", "Work.tkm.~1a2b3c4d.tmp"), and the visual-style manifest. Placeholder
# files (".keep") are not shipped either.
function(tk_shipped relative result)
    string(TOLOWER "${relative}" lower)
    if(lower MATCHES "(^|/)\\." OR lower MATCHES "\\.tkm" OR lower MATCHES "\\.exe\\.manifest$")
        set(${result} FALSE PARENT_SCOPE)
    else()
        set(${result} TRUE PARENT_SCOPE)
    endif()
endfunction()

# Text for NSIS inside double quotes: "$" and the quote itself are escaped; a backquote or a line
# end in a name could not be carried safely and stops the build.
function(tk_nsis_text text result)
    if(text MATCHES "[`\n\r]")
        message(FATAL_ERROR "a file name NSIS cannot carry: ${text}")
    endif()
    string(REPLACE "$" "$$" text "${text}")
    string(REPLACE "\"" "$\\\"" text "${text}")
    set(${result} "${text}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${PROGRAM_DIR}" "${PROGRAM_DIR}/*")
list(SORT entries)
set(folders "")
set(files "")
foreach(entry IN LISTS entries)
    tk_shipped("${entry}" shipped)
    if(NOT shipped)
        continue()
    endif()
    if(IS_DIRECTORY "${PROGRAM_DIR}/${entry}")
        list(APPEND folders "${entry}")
    else()
        list(APPEND files "${entry}")
    endif()
endforeach()

# The stage: the shipped part of the program folder, with the exe's debug information left out.
set(stage "${STAGE_DIR}/TovrinKits")
file(REMOVE_RECURSE "${STAGE_DIR}")
file(MAKE_DIRECTORY "${stage}")
foreach(folder IN LISTS folders)
    file(MAKE_DIRECTORY "${stage}/${folder}")
endforeach()
foreach(entry IN LISTS files)
    file(COPY_FILE "${PROGRAM_DIR}/${entry}" "${stage}/${entry}" ONLY_IF_DIFFERENT)
endforeach()
execute_process(COMMAND "${STRIP}" --strip-debug "${stage}/TovrinKits.exe" COMMAND_ERROR_IS_FATAL ANY)

# The zip: every file, and every folder that holds none (a folder with files comes with them).
set(zipList "")
foreach(folder IN LISTS folders)
    file(GLOB inside "${stage}/${folder}/*")
    if(NOT inside)
        string(APPEND zipList "TovrinKits/${folder}\n")
    endif()
endforeach()
foreach(entry IN LISTS files)
    string(APPEND zipList "TovrinKits/${entry}\n")
endforeach()
file(WRITE "${STAGE_DIR}/zip-list.txt" "${zipList}")
get_filename_component(zipFolder "${ZIP}" DIRECTORY)
file(MAKE_DIRECTORY "${zipFolder}")
file(REMOVE "${ZIP}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${ZIP}" --format=zip "--files-from=${STAGE_DIR}/zip-list.txt"
                WORKING_DIRECTORY "${STAGE_DIR}" COMMAND_ERROR_IS_FATAL ANY)

# The installer's two lists, made from the same stage: what it installs and what its uninstaller
# removes again (files first, then the folders deepest first, each only when left empty).
set(install "; Made by package.cmake from the program folder.\n")
set(remove "; Made by package.cmake from the program folder.\n")
set(size 0)
set(outFolders "" ${folders})
foreach(folder IN LISTS outFolders)
    string(REPLACE "/" "\\" windowsFolder "${folder}")
    tk_nsis_text("${windowsFolder}" nsisFolder)
    if(folder STREQUAL "")
        string(APPEND install "SetOutPath \"$INSTDIR\"\n")
    else()
        string(APPEND install "SetOutPath \"$INSTDIR\\${nsisFolder}\"\n")
    endif()
    foreach(entry IN LISTS files)
        get_filename_component(parent "${entry}" DIRECTORY)
        if(parent STREQUAL folder)
            tk_nsis_text("${stage}/${entry}" source)
            string(REPLACE "/" "\\" windowsEntry "${entry}")
            tk_nsis_text("${windowsEntry}" installed)
            string(APPEND install "File \"${source}\"\n")
            string(APPEND remove "Delete \"$INSTDIR\\${installed}\"\n")
            file(SIZE "${stage}/${entry}" bytes)
            math(EXPR size "${size} + ${bytes}")
        endif()
    endforeach()
endforeach()
string(APPEND install "SetOutPath \"$INSTDIR\"\n")
set(deepestFirst ${folders})
list(REVERSE deepestFirst)
foreach(folder IN LISTS deepestFirst)
    string(REPLACE "/" "\\" windowsFolder "${folder}")
    tk_nsis_text("${windowsFolder}" nsisFolder)
    string(APPEND remove "RMDir \"$INSTDIR\\${nsisFolder}\"\n")
endforeach()
file(WRITE "${STAGE_DIR}/install-files.nsh" "${install}")
file(WRITE "${STAGE_DIR}/remove-files.nsh" "${remove}")
math(EXPR sizeKb "(${size} + 1023) / 1024")

string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$" matched "${VERSION}")
if(NOT matched)
    message(FATAL_ERROR "VERSION must hold MAJOR.MINOR.PATCH, not '${VERSION}'")
endif()
get_filename_component(setupFolder "${SETUP}" DIRECTORY)
file(MAKE_DIRECTORY "${setupFolder}")
file(REMOVE "${SETUP}")
execute_process(
    COMMAND "${MAKENSIS}" -V2 -INPUTCHARSET UTF8
            "-DVERSION=${VERSION}" "-DVERSION_QUAD=${VERSION}.0" "-DOUTFILE=${SETUP}"
            "-DINSTALL_FILES=${STAGE_DIR}/install-files.nsh" "-DREMOVE_FILES=${STAGE_DIR}/remove-files.nsh"
            "-DESTIMATED_SIZE_KB=${sizeKb}" "-DPROGRAM_ICON=${PROGRAM_ICON}" "${SCRIPT}"
    COMMAND_ERROR_IS_FATAL ANY)

list(LENGTH files fileCount)
message(STATUS "Packed ${fileCount} files of ${PROGRAM_DIR}:")
foreach(entry IN LISTS files)
    message(STATUS "  TovrinKits/${entry}")
endforeach()
message(STATUS "  -> ${ZIP}")
message(STATUS "  -> ${SETUP}")

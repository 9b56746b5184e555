# The program folder's data: profile files (*.ini, *.dat) are kept in the repository as UTF-8 text
# with LF line ends, readable in any diff, and are encoded to the UTF-16LE / CR LF form the program
# reads; every other file is copied as it is.
function(orvanta_add_data_files target source_root dest_root)
  file(GLOB_RECURSE files RELATIVE ${source_root} CONFIGURE_DEPENDS ${source_root}/*)
  set(outputs)
  foreach(rel IN LISTS files)
    if(rel MATCHES "CMakeLists.txt$" OR rel MATCHES "(^|/)\\.keep$")
      continue()
    endif()
    set(src ${source_root}/${rel})
    set(dst ${dest_root}/${rel})
    get_filename_component(dst_dir ${dst} DIRECTORY)
    if(rel MATCHES "\\.(ini|dat)$")
      add_custom_command(OUTPUT ${dst}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dst_dir}
        COMMAND sh -c "sed 's/$/\\r/' \"$0\" | iconv -f UTF-8 -t UTF-16LE > \"$1\"" ${src} ${dst}
        DEPENDS ${src} VERBATIM)
    else()
      add_custom_command(OUTPUT ${dst}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dst_dir}
        COMMAND ${CMAKE_COMMAND} -E copy ${src} ${dst}
        DEPENDS ${src} VERBATIM)
    endif()
    list(APPEND outputs ${dst})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

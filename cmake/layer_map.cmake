# The layer check's map of the tree: every target of the tree with its
# folder, its sources, its include folders and what it links, as the
# CMakeLists.txt files set them (generator expressions unevaluated: the
# check follows the links and the include folders they name).
# cmake/check_layers.py reads it.
#   norvalent_layer_map(<file>)   at the end of the top CMakeLists.txt
find_program(NORVALENT_PYTHON python3 REQUIRED)

function(_norvalent_layer_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _norvalent_layer_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(norvalent_layer_map file)
  _norvalent_layer_targets(${CMAKE_SOURCE_DIR} targets)
  set(content "")
  foreach(target IN LISTS targets)
    get_target_property(dir ${target} SOURCE_DIR)
    string(APPEND content "target\t${target}\t${dir}\n")
    foreach(property TYPE SOURCES INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES LINK_LIBRARIES
                     INTERFACE_LINK_LIBRARIES NORVALENT_INTERNALS RUNTIME_OUTPUT_DIRECTORY)
      get_target_property(values ${target} ${property})
      if(values)
        list(JOIN values "\t" values)
        string(APPEND content "${property}\t${values}\n")
      endif()
    endforeach()
  endforeach()
  file(WRITE ${file}.new "${content}")
  configure_file(${file}.new ${file} COPYONLY)
endfunction()

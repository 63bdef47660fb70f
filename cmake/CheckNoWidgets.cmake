# Fails when a source of the model library includes a QtWidgets header.
file(GLOB_RECURSE files ${SRC}/core/*.h ${SRC}/core/*.cpp ${SRC}/comm/*.h ${SRC}/comm/*.cpp
     ${SRC}/app/*.h ${SRC}/app/*.cpp ${SRC}/devconfig/*.h ${SRC}/devconfig/*.cpp
     ${SRC}/devices/*.h ${SRC}/devices/*.cpp)
set(bad "")
foreach(f ${files})
  if(f MATCHES "/ui/" OR f MATCHES "/app/main\\.cpp$")
    continue()
  endif()
  file(STRINGS ${f} lines REGEX "#include *[<\"](QtWidgets/|QWidget|QApplication|QMessageBox|QDialog|QMainWindow)")
  if(lines)
    list(APPEND bad ${f})
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "model sources include QtWidgets: ${bad}")
endif()
message(STATUS "model sources are free of QtWidgets")

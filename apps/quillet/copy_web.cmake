# Copies the page's files (the source tree's web/) beside the program, when there are any.
if(EXISTS "${SOURCE}")
  file(COPY "${SOURCE}/" DESTINATION "${DESTINATION}")
endif()

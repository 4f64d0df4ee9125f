# One list of blocked phrases for the App's check before publishing and the backend's refusal
# of public content, so the two cannot drift apart. The list is read at configure time (a
# change to it configures again) into a header that both compile in; the backend copies it
# into its phrase table at every start.
set(TAVORA_BLOCKED_PHRASES_FILE ${PROJECT_SOURCE_DIR}/assets/moderation/blocked_phrases.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TAVORA_BLOCKED_PHRASES_FILE})
file(STRINGS ${TAVORA_BLOCKED_PHRASES_FILE} tavora_phrase_lines)
set(TAVORA_BLOCKED_PHRASE_ENTRIES "")
set(TAVORA_BLOCKED_PHRASE_COUNT 0)
foreach(line IN LISTS tavora_phrase_lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  # Both sides build their patterns from the words as they are: nothing else may pass.
  if(NOT line MATCHES "^[a-z]+( [a-z]+)*$")
    message(FATAL_ERROR "${TAVORA_BLOCKED_PHRASES_FILE}: not lower-case words a-z: '${line}'")
  endif()
  string(APPEND TAVORA_BLOCKED_PHRASE_ENTRIES "    u\"${line}\",\n")
  math(EXPR TAVORA_BLOCKED_PHRASE_COUNT "${TAVORA_BLOCKED_PHRASE_COUNT} + 1")
endforeach()
if(TAVORA_BLOCKED_PHRASE_COUNT EQUAL 0)
  message(FATAL_ERROR "${TAVORA_BLOCKED_PHRASES_FILE} lists no phrase")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/blocked_phrases.h.in
               ${CMAKE_BINARY_DIR}/generated/tavora/blocked_phrases.h @ONLY)
add_library(tavora_blocked_phrases INTERFACE)
target_include_directories(tavora_blocked_phrases INTERFACE ${CMAKE_BINARY_DIR}/generated)

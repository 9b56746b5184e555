# Every target of ours builds with the same strict warnings, and they are errors, so they stay at zero.
function(orvanta_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wconversion -Wformat=2
    -Wimplicit-fallthrough -Werror)
endfunction()

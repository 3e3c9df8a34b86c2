## Finds the forms in .m source text that Octave reads and MATLAB does not,
## for the files meant for both hosts (inst/, examples/):
##   found = octave_only_forms (text)   one "line N: FORM" per finding
## A small scan of each line's tokens, outside strings and comments, and
## outside Octave's own test blocks (lines starting with %!, which MATLAB
## reads as comments). It knows which quote starts a string and which is a
## transpose, that "..." continues a line and that %{ %} enclose a block
## comment. What it reports:
##   !  and  !=                    (MATLAB: ~ and ~=)
##   # and #{ comments             (MATLAB: %)
##   ++  +=  -=  *=  /=  ^=  **    (MATLAB has none of them)
##   endif endfor endwhile endswitch endfunction end_try_catch
##   end_unwind_protect unwind_protect unwind_protect_cleanup endparfor
##   printf puts fputs fdisp       (Octave's own output functions)
##   a double-quoted string with a backslash (an escape in Octave only)
## It does not parse: a form it does not list passes.
function found = octave_only_forms (text)
  keywords = {"endif", "endfor", "endwhile", "endswitch", "endfunction", ...
              "end_try_catch", "end_unwind_protect", "unwind_protect", ...
              "unwind_protect_cleanup", "endparfor", ...
              "printf", "puts", "fputs", "fdisp"};
  operators = {"!=", "++", "+=", "-=", "*=", "/=", "^=", "**", "!"};
  found = {};
  lines = regexp (text, '\r?\n', "split");
  inBlock = false;
  for n = 1:numel (lines)
    line = lines{n};
    if (inBlock)
      inBlock = isempty (regexp (line, '^\s*%}\s*$', "once"));
      continue;
    elseif (! isempty (regexp (line, '^\s*%{\s*$', "once")))
      inBlock = true;
      continue;
    elseif (strncmp (line, "%!", 2))
      continue;
    endif
    where = sprintf ("line %d: ", n);
    i = 1;
    len = numel (line);
    prev = " ";   # the last character of code before i, blanks included
    while (i <= len)
      c = line(i);
      if (c == "%" || strncmp (line(i:end), "...", 3))
        break;
      elseif (c == "#")
        found{end+1} = [where "# comment"];
        break;
      elseif (c == "'" && ! any (prev == "])}.'") && ! isIdentChar (prev))
        ## A single-quoted string; '' inside is a quote.
        i++;
        while (i <= len && ! (line(i) == "'" && (i == len || line(i+1) != "'")))
          i += 1 + (line(i) == "'");
        endwhile
        prev = "'";
        i++;
        continue;
      elseif (c == '"')
        ## A double-quoted string; "" inside is a quote, and in Octave a
        ## backslash starts an escape.
        i++;
        escaped = false;
        while (i <= len && ! (line(i) == '"' && (i == len || line(i+1) != '"')))
          if (line(i) == '\')
            escaped = true;
            i++;
          elseif (line(i) == '"')
            i++;
          endif
          i++;
        endwhile
        if (escaped)
          found{end+1} = [where 'double-quoted string with a backslash'];
        endif
        prev = '"';
        i++;
        continue;
      elseif (isIdentChar (c) && ! isIdentChar (prev))
        word = regexp (line(i:end), '^[A-Za-z_0-9]+', "match", "once");
        if (any (strcmp (word, keywords)))
          found{end+1} = [where word];
        endif
        prev = word(end);
        i += numel (word);
        continue;
      else
        for k = 1:numel (operators)
          op = operators{k};
          if (strncmp (line(i:end), op, numel (op)))
            found{end+1} = [where op];
            i += numel (op) - 1;
            break;
          endif
        endfor
      endif
      prev = line(i);
      i++;
    endwhile
  endfor
endfunction

function t = isIdentChar (c)
  t = isletter (c) || isdigit (c) || c == "_";
endfunction

# Sourced: readme_recipes README fills `recipes` with every ```sh block of the
# README's section on millions of files, in their order, and checks there are three.
readme_recipes() {
  recipes=()
  local recipe= inside=0 line
  while IFS= read -r line; do
    case $inside:$line in
      0:'```sh') inside=1; recipe= ;;
      1:'```') inside=0; recipes+=("$recipe") ;;
      1:*) recipe+=$line$'\n' ;;
    esac
  done < <(sed -n '/^## Millions of files/,/^## /p' "$1")
  ((${#recipes[@]} == 3)) || { echo "expected three recipes, found ${#recipes[@]}"; exit 1; }
}

import { ArrowDown, ArrowUp, Ban, Palette } from 'lucide-react';
import { t, type TextKey } from '../../i18n';
import type { MenuItems } from '../../ui';

type ColorName = { [Key in TextKey]: Key extends `folders.color.${infer Name}` ? Name : never }[TextKey];

export function colorMenu(
  colors: Partial<Record<ColorName, string>>,
  current: string | null | undefined,
  paint: (color: string | null) => unknown,
): MenuItems[number] {
  return {
    label: t('folders.color'),
    icon: Palette,
    submenu: [
      { label: t('folders.color.none'), icon: Ban, checked: !current, run: () => paint(null) },
      ...Object.entries(colors).map(([name, color]) => ({
        label: t(`folders.color.${name as ColorName}`),
        color,
        checked: color === current,
        run: () => paint(color),
      })),
    ],
  };
}

/** Up and down, which put `item` at the place of its neighbour in `order`. */
export function reorderItems<T>(order: T[], item: T, moveTo: (neighbour: T) => unknown): MenuItems {
  const step = (by: number) => {
    const neighbour = order[order.indexOf(item) + by];
    return { disabled: !neighbour, run: () => moveTo(neighbour!) };
  };
  return [
    { label: t('group.up'), icon: ArrowUp, ...step(-1) },
    { label: t('group.down'), icon: ArrowDown, ...step(1) },
  ];
}
